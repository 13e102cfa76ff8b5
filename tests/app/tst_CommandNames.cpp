// The command line is told in three places besides the program: the bash and
// fish completions and the manual page. Each must name every command and
// option the program takes, and none it doesn't. The shells are asked as a
// user's shell asks them; the manual page is read as written.
#include "app/CommandNames.h"
#include "app/Commands.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString Host = QStringLiteral(SONALYN_SOURCE_DIR "/host/");

// Every place has the options of the command line itself, before a command.
const QStringList TopLevelOptions{QStringLiteral("--help"), QStringLiteral("--version")};

QStringList sorted(QStringList names)
{
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

// The long options a command's own --help lists.
QStringList optionsOf(const QString &command)
{
    const auto parsed = Commands::parse({command, QStringLiteral("--help")}, QStringLiteral("sonalyn"));
    const auto *help = std::get_if<Commands::Outcome>(&parsed);
    if (!help)
        return {QStringLiteral("(no help)")};
    QStringList options;
    static const QRegularExpression line(QStringLiteral("^ +(?:-\\w, )?(--[\\w-]+)"),
                                         QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &match : line.globalMatch(help->out))
        options << match.captured(1);
    return options;
}

// What the shell offers for the words typed so far; `sonalyn` itself is a
// function that lists no devices, so only commands and options come back.
QStringList offered(const QString &shell, const QString &typed, const QString &home)
{
    QString script;
    if (shell == QLatin1String("bash")) {
        QString words;
        for (const QString &word : typed.split(u' '))
            words += QLatin1Char('\'') + word + QStringLiteral("' ");
        script = QStringLiteral("sonalyn() { :; }; source ") + Host + QStringLiteral("completions/sonalyn.bash; ") +
                 QStringLiteral("COMP_WORDS=(") + words +
                 QStringLiteral("); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _sonalyn; "
                                "printf '%s\\n' \"${COMPREPLY[@]}\"");
    } else {
        script = QStringLiteral("function sonalyn; end; source ") + Host +
                 QStringLiteral("completions/sonalyn.fish; complete -C '") + typed +
                 QStringLiteral("' | string split -f 1 \\t");
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    process.setProcessEnvironment(env);
    process.start(
        shell, shell == QLatin1String("bash")
                   ? QStringList{QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script}
                   : QStringList{QStringLiteral("--no-config"), QStringLiteral("-c"), script});
    // Not the exit status: fish's `string split` sets it from the last line.
    const bool finished = process.waitForFinished(20000);
    if (const QByteArray err = process.readAllStandardError(); !finished || !err.isEmpty())
        return {QStringLiteral("(the shell failed: %1)").arg(QString::fromUtf8(err))};
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString manualPage()
{
    QFile file(Host + QStringLiteral("sonalyn.1.in"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

QString section(const QString &page, const QString &name)
{
    const qsizetype start = page.indexOf(QStringLiteral(".SH ") + name + QLatin1Char('\n'));
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

// The synopsis, by the command each of its lines starts (empty: none).
QMap<QString, QStringList> synopsis(const QString &page)
{
    QMap<QString, QStringList> options;
    static const QRegularExpression start(QStringLiteral("^\\.B sonalyn(?: ([\\w-]+))?"));
    static const QRegularExpression option(QStringLiteral("--[\\w-]+"));
    QString command;
    bool inEntry = false;
    for (const QString &line : section(page, QStringLiteral("SYNOPSIS")).split(u'\n')) {
        if (const QRegularExpressionMatch match = start.match(line); match.hasMatch()) {
            command = match.captured(1);
            inEntry = true;
            options[command];
        } else if (line == QLatin1String(".br")) {
            inEntry = false;
            continue;
        }
        if (inEntry)
            for (const QRegularExpressionMatch &match : option.globalMatch(line))
                options[command] << match.captured();
    }
    return options;
}

// The commands the COMMANDS section gives an entry of its own.
QStringList describedCommands(const QString &page)
{
    QStringList commands;
    static const QRegularExpression entry(QStringLiteral("^\\.TP\\n\\.BI? \"?([\\w-]+)"),
                                          QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &match : entry.globalMatch(section(page, QStringLiteral("COMMANDS"))))
        commands << match.captured(1);
    return commands;
}

} // namespace

class CommandNamesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;

private slots:
    // The host chooses the commands' module by these names before any of
    // our libraries is loaded; the commands themselves answer to the same.
    void theHostKnowsEachCommand()
    {
        QStringList host;
        for (const char *name : CommandNames)
            host << QString::fromLatin1(name);
        QCOMPARE(host, Commands::names());
    }

    // A row per place and command ("" for the command line itself): what the
    // place names there against what the program takes.
    void eachPlaceNamesWhatTheProgramTakes_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("command");
        for (const char *place : {"bash", "fish", "manual page synopsis", "manual page commands"}) {
            QTest::addRow("%s, the command line", place) << QString::fromLatin1(place) << QString();
            if (QByteArray(place) != "manual page commands")
                for (const QString &command : Commands::names())
                    QTest::addRow("%s, %s", place, qPrintable(command)) << QString::fromLatin1(place) << command;
        }
    }
    void eachPlaceNamesWhatTheProgramTakes()
    {
        QFETCH(QString, place);
        QFETCH(QString, command);
        const bool manual = place.startsWith(QLatin1String("manual"));
        QStringList expected = command.isEmpty() ? Commands::names() + TopLevelOptions : optionsOf(command);
        // The manual says once that each command has its own --help.
        if (manual && !command.isEmpty())
            expected.removeAll(QStringLiteral("--help"));

        QStringList named;
        if (place == QLatin1String("bash") || place == QLatin1String("fish")) {
            QVERIFY2(!QStandardPaths::findExecutable(place).isEmpty(), "not installed (./dev.sh installs it)");
            if (command.isEmpty())
                named = offered(place, QStringLiteral("sonalyn "), _home.path()) +
                        offered(place, QStringLiteral("sonalyn -"), _home.path());
            else
                named = offered(place, QStringLiteral("sonalyn ") + command + QStringLiteral(" -"), _home.path());
        } else {
            const QString page = manualPage();
            QVERIFY(!page.isEmpty());
            const QMap<QString, QStringList> lines = synopsis(page);
            if (!command.isEmpty()) {
                QVERIFY2(lines.contains(command), "not in the synopsis");
                named = lines.value(command);
            } else {
                QStringList commands = lines.keys();
                commands.removeAll(QString());
                named = lines.value(QString()) +
                        (place.endsWith(QLatin1String("synopsis")) ? commands : describedCommands(page));
            }
        }
        QCOMPARE(sorted(named).join(u' '), sorted(expected).join(u' '));
    }
};

QTEST_GUILESS_MAIN(CommandNamesTest)
#include "tst_CommandNames.moc"
