/*
 * Turns start-at-login on and off against real files under a temporary home, and checks the
 * desktop entry of XDG desktops and the property list of macOS. Each test sets up an item for a
 * program path, calls setEnabled, then reads back what landed on disk. Awkward paths are judged by
 * a round trip: desktopKeys splits the entry into keys, execProgram undoes the escaping of Exec,
 * and an XML reader walks the property list. The expected paths hang on the home that init makes,
 * so it has to exist before any item is used.
 */
#include "platform/LaunchAgentLoginItem.h"
#include "platform/XdgLoginItem.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// The Exec value read back as the desktop entry rules say: string escapes
// first, then the quoting of one quoted word; empty when it is not one.
QString execProgram(const QString &value)
{
    // The two layers must come off in this order. A dollar sign is stored behind two backslashes:
    // this pass turns the pair into one backslash, and the quoting pass further down turns
    // backslash and dollar into a plain dollar.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has no partner and is kept as it is; the check for a closing
        // quote then rejects the value.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n')   ? QChar(u'\n')
                         : next == QLatin1Char('t') ? QChar(u'\t')
                         : next == QLatin1Char('r') ? QChar(u'\r')
                         : next == QLatin1Char('s') ? QChar(u' ')
                                                    : next;
        } else {
            unescaped += value[i];
        }
    }
    // A doubled percent sign stands for one, as a single one would start a field code:
    // "/opt/100%%u" gives "/opt/100%u".
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    // The length check is needed because a lone quote both starts and ends with a quote.
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return {};
    QString word;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        QChar c = unescaped[i];
        if (c == QLatin1Char('\\')) {
            // The index stays in range: the loop stops before the closing quote, so one more
            // character always follows.
            c = unescaped[++i];
            // Only these four may be escaped inside quotes. Any other pair makes the result empty,
            // so escaping too much fails a test just as escaping too little does.
            if (c != QLatin1Char('"') && c != QLatin1Char('`') && c != QLatin1Char('$') && c != QLatin1Char('\\'))
                return {};
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')) {
            return {}; // must have been escaped
        }
        word += c;
    }
    return word;
}

// Gives the keys of an entry by name. Text that does not open with the group header yields an
// empty map, so the callers' comparisons fail instead of reading a malformed file as good.
QMap<QString, QString> desktopKeys(const QByteArray &text)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (lines.value(0) != QLatin1String("[Desktop Entry]"))
        return keys;
    for (const QString &line : lines.mid(1)) {
        // Splitting at the first equals sign keeps later ones in the value: Exec="/a=b" gives the
        // key Exec and the value "/a=b" with its quotes. Lines with no sign, or nothing before it,
        // are passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

} // namespace

// Real files in a temporary HOME.
class TstLoginItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;

    QString autostartEntry() const { return _home->path() + QStringLiteral("/.config/autostart/sonalyn.desktop"); }

private slots:
    // Qt Test runs this before every test function and every data row, so no row meets files left
    // by the one before.
    void init() { _home = std::make_unique<TestHome>(); }
    void cleanup() { _home.reset(); }

    void xdgEntryIsWrittenAndRemoved()
    {
        XdgLoginItem item(QStringLiteral("/home/ada/.local/bin/sonalyn"));
        QCOMPARE(item.entryPath(), autostartEntry());
        QVERIFY(item.setEnabled(true));
        const QMap<QString, QString> keys = desktopKeys(readAll(autostartEntry()));
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Sonalyn"));
        // The program, and the option that says it was started at log-in.
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("\"/home/ada/.local/bin/sonalyn\" --at-login"));
        QVERIFY(item.setEnabled(true)); // again: replaced, not doubled
        QCOMPARE(desktopKeys(readAll(autostartEntry())), keys);

        QVERIFY(item.setEnabled(false));
        QVERIFY(!QFileInfo::exists(autostartEntry()));
        QVERIFY(QFileInfo(QFileInfo(autostartEntry()).path()).isDir()); // the user's folder stays
        QVERIFY(item.setEnabled(false));                                // nothing to remove is no failure
    }

    void xdgEntryFollowsXdgConfigHome()
    {
        const QString config = _home->path() + QStringLiteral("/elsewhere");
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        // Built and used while the variable is set, so the test holds whichever of the two steps
        // reads it.
        XdgLoginItem item(QStringLiteral("/usr/bin/sonalyn"));
        const Result<> written = item.setEnabled(true);
        // Cleared before the first check: a failing QVERIFY returns at once and would leave the
        // variable set for the tests that follow.
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(written);
        QVERIFY(QFileInfo::exists(config + QStringLiteral("/autostart/sonalyn.desktop")));
        QVERIFY(!QFileInfo::exists(autostartEntry()));
    }

    // Any path survives the quoting: read back as a launcher reads it.
    void execQuotesAnyPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/sonalyn");
        QTest::newRow("spaces") << QStringLiteral("/opt/My Apps/sonalyn");
        // The double quote, backtick, dollar and backslash need an escape inside the quotes; the
        // other characters need only the quotes around them.
        QTest::newRow("shell characters") << QStringLiteral("/opt/a\"b`c$d\\e'f;g|h&i*j?k#l(m)n<o>p~q/sonalyn");
        // Left single, the percent sign and the u would be read as the field code for a URL.
        QTest::newRow("percent") << QStringLiteral("/opt/100%u/sonalyn");
        QTest::newRow("line break and tab") << QStringLiteral("/opt/a\nb\tc/sonalyn");
        QTest::newRow("non-ASCII") << QStringLiteral("/home/j\u00fcrgen/\U0001F3A7/sonalyn");
    }
    void execQuotesAnyPath()
    {
        QFETCH(QString, program);
        const QString exec = XdgLoginItem::execWord(program);
        // A raw line break would end the Exec line early, and desktopKeys would lose the rest of
        // the path.
        QVERIFY2(!exec.contains(QLatin1Char('\n')), qPrintable(exec));
        QCOMPARE(execProgram(exec), program);
        const QMap<QString, QString> keys = desktopKeys(XdgLoginItem::entryText(program));
        const QString value = keys.value(QStringLiteral("Exec"));
        QVERIFY(value.endsWith(QStringLiteral(" --at-login")));
        // The option is cut off first because execProgram accepts exactly one quoted word and
        // nothing after it.
        QCOMPARE(execProgram(value.chopped(QStringLiteral(" --at-login").size())), program);
    }

    // A FILE where the folder should be, or a folder where the entry should
    // be: the reason comes back, and nothing else is touched.
    void xdgFailuresComeBackWithTheReason_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("reason");
        QTest::newRow("on, autostart is a file")
            << true << QStringLiteral("/.config/autostart") << QStringLiteral("Could not create the folder ");
        QTest::newRow("on, .config is a file")
            << true << QStringLiteral("/.config") << QStringLiteral("Could not create the folder ");
        // A file inside the folder keeps it from being empty, so it can be neither replaced by a
        // file nor removed as one.
        QTest::newRow("on, the entry is a folder")
            << true << QStringLiteral("/.config/autostart/sonalyn.desktop/x") << QStringLiteral("Could not write ");
        QTest::newRow("off, the entry is a folder")
            << false << QStringLiteral("/.config/autostart/sonalyn.desktop/x") << QStringLiteral("Could not remove ");
    }
    void xdgFailuresComeBackWithTheReason()
    {
        QFETCH(bool, enable);
        QFETCH(QString, blocked);
        QFETCH(QString, reason);
        QVERIFY(writeFile(_home->path() + blocked, "mine"));
        XdgLoginItem item(QStringLiteral("/usr/bin/sonalyn"));
        const Result<> r = item.setEnabled(enable);
        QVERIFY(!r);
        QVERIFY2(r.error().startsWith(reason), qPrintable(r.error()));
        // The obstacle must still hold its own text: a failed call may not clear the way by
        // overwriting or deleting it.
        QCOMPARE(readAll(_home->path() + blocked), QByteArray("mine"));
    }

    void launchAgentIsWrittenAndRemoved()
    {
        // The ampersand and angle brackets are markup in XML. Written unescaped they would break
        // the parse or change the path that comes back.
        const QString program = QStringLiteral("/Applications/R&D <Tools>/Sonalyn.app/Contents/MacOS/Sonalyn");
        LaunchAgentLoginItem item(program);
        const QString plist = _home->path() + QStringLiteral("/Library/LaunchAgents/com.nimbrel.sonalyn.plist");
        QCOMPARE(item.entryPath(), plist);
        QVERIFY(item.setEnabled(true));

        // Key, value pairs of the top-level dictionary, as a property-list reader sees them.
        QXmlStreamReader xml(readAll(plist));
        QStringList seen;
        // Holds the latest key until the next one, so both strings of the array are listed under
        // ProgramArguments.
        QString key;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QString name = xml.name().toString();
            if (name == QLatin1String("key"))
                key = xml.readElementText();
            else if (name == QLatin1String("string"))
                seen << key + QLatin1Char('=') + xml.readElementText();
            else if (name == QLatin1String("true"))
                seen << key + QStringLiteral("=true");
        }
        // The loop also ends on malformed XML, since atEnd is true after an error; only this check
        // tells the two apart.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(seen, (QStringList{QStringLiteral("Label=com.nimbrel.sonalyn"),
                                    QStringLiteral("ProgramArguments=") + program,
                                    QStringLiteral("ProgramArguments=--at-login"), QStringLiteral("RunAtLoad=true")}));

        QVERIFY(item.setEnabled(false));
        QVERIFY(!QFileInfo::exists(plist));
    }
};

QTEST_GUILESS_MAIN(TstLoginItem)
#include "tst_LoginItem.moc"
