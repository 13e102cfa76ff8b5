/*
 * Exercises two pages, one listing log entries and one showing facts and links about the program,
 * by driving them as a user would and reading back what they show. Each test gets a fresh log,
 * appearance and fake URL opener from init(), then builds its page on top of them. The log tests
 * write entries and compare the page's count, rows, clipboard text and messages with the log. The
 * about tests gather label texts, or click links and read what the fake opener recorded.
 */
#include "core/logging/LogService.h"
#include "core/theme/ThemeNotifier.h"
#include "support/FakeUrlOpener.h"
#include "ui/screens/AboutScreen.h"
#include "ui/screens/LogScreen.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/ThemeRoles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QTest>

class TstLogAndAboutScreens : public QObject
{
    Q_OBJECT

    // What the two pages use: a log, the appearance, a URL opener.
    struct Parts
    {
        LogService log{[] { return QString(); }};
        ThemeNotifier theme;
        FakeUrlOpener opener;
    };
    // Pages work on these same objects after construction, so a page must be gone before cleanup()
    // destroys them. Each test keeps its page as a local, which ends when the test returns. Qt
    // runs init() and cleanup() around each data row too, so nothing carries over between rows.
    std::unique_ptr<Parts> _f;

    // Reads the display text through the model, so index 0 is the model's first row whether or not
    // the view has scrolled to it.
    QStringList rows(LogScreen &page)
    {
        QStringList out;
        QAbstractItemModel *model = page.list()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i, 0).data().toString();
        return out;
    }

private slots:
    void init() { _f = std::make_unique<Parts>(); }
    void cleanup() { _f.reset(); }

    void newestFirstColouredByLevel()
    {
        // Four entries are written oldest to newest, so the entry written at position i is
        // expected at row 3 - i: "first" at row 3, "fourth" at row 0.
        _f->log.info(QStringLiteral("t"), QStringLiteral("first"));
        _f->log.warn(QStringLiteral("t"), QStringLiteral("second"));
        _f->log.error(QStringLiteral("t"), QStringLiteral("<b>third</b>"), QStringLiteral("why"));
        _f->log.log(LogLevel::info, QStringLiteral("t"), QStringLiteral("fourth"));
        LogScreen page(_f->log, _f->theme);
        page.show();
        QCOMPARE(page.countText(), QStringLiteral("4 entries"));
        // Only the end of each row is compared; whatever precedes the level is left open.
        const QStringList shown = rows(page);
        QVERIFY(shown[0].endsWith(QStringLiteral("[INFO] [t] fourth")));
        QVERIFY(shown[1].endsWith(QStringLiteral("[ERROR] [t] <b>third</b> | why"))); // plain text
        QVERIFY(shown[3].endsWith(QStringLiteral("[INFO] [t] first")));
        QAbstractItemModel *model = page.list()->model();
        const auto color = [model](int row) { return model->index(row, 0).data(Qt::ForegroundRole).value<QColor>(); };
        QCOMPARE(color(0), ThemeRoles::color(ColorRole::accent));
        QCOMPARE(color(1), ThemeRoles::color(ColorRole::danger));
        QCOMPARE(color(2), ThemeRoles::color(ColorRole::warning));
        QCOMPARE(color(3), ThemeRoles::color(ColorRole::accent));
        QVERIFY(!(model->index(0, 0).flags() & Qt::ItemIsSelectable));
    }

    // A snapshot per drawing: new lines appear on Refresh (or a theme change).
    void aSnapshotPerDrawing()
    {
        _f->log.info(QStringLiteral("t"), QStringLiteral("one"));
        LogScreen page(_f->log, _f->theme);
        // Written after the page was built, so the count must stay at 1 until the click below.
        _f->log.info(QStringLiteral("t"), QStringLiteral("two"));
        QCOMPARE(page.countText(), QStringLiteral("1 entries"));
        QTest::mouseClick(page.refreshButton(), Qt::LeftButton);
        QCOMPARE(page.countText(), QStringLiteral("2 entries"));
        _f->log.info(QStringLiteral("t"), QStringLiteral("three"));
        // No click follows: the appearance change alone must redraw. The count is read straight
        // away, without waiting, so the redraw has to finish inside this call.
        _f->theme.setVariant(ThemeVariant::light);
        QCOMPARE(page.countText(), QStringLiteral("3 entries"));
    }

    void copyAndClear()
    {
        _f->log.info(QStringLiteral("t"), QStringLiteral("one"));
        _f->log.warn(QStringLiteral("t"), QStringLiteral("two"));
        LogScreen page(_f->log, _f->theme);
        page.resize(800, 600);
        page.show();
        QTest::mouseClick(page.copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), _f->log.exportText()); // oldest first
        // The comparison above would still hold if the export changed its order; this one ties its
        // start to the log's first entry.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(_f->log.entries().first().toString()));
        QCOMPARE(page.findChildren<MessageBar *>().last()->text(), QStringLiteral("Log copied to clipboard"));

        QTest::mouseClick(page.clearButton(), Qt::LeftButton);
        QCOMPARE(page.countText(), QStringLiteral("0 entries"));
        QVERIFY(page.showsEmptyState());
        // The clipboard still holds the two lines copied earlier, so an empty result proves that
        // copying an empty log overwrites it.
        QTest::mouseClick(page.copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(page.findChildren<MessageBar *>().last()->text(), QStringLiteral("Log copied to clipboard"));
    }

    // Clearing empties the view only: the page says so, and that the file,
    // named, keeps every line.
    void clearingSaysTheFileIsKept()
    {
        _f->log.info(QStringLiteral("t"), QStringLiteral("one"));
        LogScreen page(_f->log, _f->theme);
        page.show();
        QTest::mouseClick(page.clearButton(), Qt::LeftButton);
        QVERIFY(page.showsEmptyState());
        // The path can be empty, and the message then has no file to name; both wordings are
        // accepted accordingly.
        const QString file = _f->log.logFilePath();
        QCOMPARE(page.emptyText(), file.isEmpty() ? QStringLiteral("Cleared the view.")
                                                  : QStringLiteral("Cleared the view. The log file is kept: ") + file);
        // A cleared view must read differently from a log that never had entries.
        QVERIFY(page.emptyText() != QStringLiteral("No log entries yet."));
    }

    // The lines of "How It Works" are the source's: what it changes in the
    // system among them, and none left blank when it changes nothing.
    void aboutTellsWhatTheSourceChanges_data()
    {
        QTest::addColumn<QString>("effects");
        QTest::newRow("changes the defaults") << QStringLiteral("Make Default changes the default");
        QTest::newRow("changes nothing") << QString();
    }
    void aboutTellsWhatTheSourceChanges()
    {
        QFETCH(QString, effects);
        AboutScreen page(_f->opener,
                         {QStringLiteral("Devices come from here"), QStringLiteral("Known by this"), effects});
        QStringList texts;
        for (QLabel *label : page.findChildren<QLabel *>())
            texts << label->text();
        // One check serves both rows: a given text must appear as a whole label, and with an empty
        // one no label on the page may be blank.
        QCOMPARE(texts.contains(effects), !effects.isEmpty());
        // Measures how far apart two known lines sit in the list of labels. The effects line falls
        // between them, so the distance is 4 with it and 3 without; a blank label left in its
        // place would also give 4.
        const qsizetype lines =
            texts.indexOf(QStringLiteral("Names never touch the system: they are laid over its list "
                                         "each time it loads")) -
            texts.indexOf(QStringLiteral("Devices come from here"));
        QCOMPARE(lines, effects.isEmpty() ? 3 : 4);
    }

    void fiveThousandRows()
    {
        // One more than the page shows: 5001 entries go in, and both the count text and the model
        // must stop at 5000.
        for (int i = 0; i < 5001; ++i)
            _f->log.info(QStringLiteral("t"), QString::number(i));
        LogScreen page(_f->log, _f->theme);
        QCOMPARE(page.countText(), QStringLiteral("5000 entries"));
        QCOMPARE(page.list()->model()->rowCount(), 5000);
    }

    // Links go through the opener's can-open check; nothing opens when no
    // application handles the scheme.
    void aboutLinks_data()
    {
        QTest::addColumn<bool>("handled");
        QTest::newRow("handled") << true;
        QTest::newRow("no mail program") << false;
    }
    void aboutLinks()
    {
        QFETCH(bool, handled);
        // Set before any click, since the fake gives this answer when a link asks whether its
        // address can be opened.
        _f->opener.canOpenAnswer = handled;
        AboutScreen page(_f->opener, {QStringLiteral("Devices come from here"), QStringLiteral("Known by this")});
        page.resize(800, 700);
        page.show();
        const QList<LinkLabel *> links = page.links();
        QCOMPARE(links.size(), 3);
        QCOMPARE(links[0]->text(), QStringLiteral("support@nimbrel.com"));
        for (LinkLabel *link : links)
            QTest::mouseClick(link, Qt::LeftButton);
        // Waits for the requests, which need not have arrived when the clicks return. All three
        // are expected in both rows, in click order; only the opened list depends on the answer,
        // being the same three or none.
        QTRY_COMPARE(_f->opener.asked.size(), 3);
        QCOMPARE(_f->opener.asked,
                 (QList<QUrl>{AboutScreen::ContactUrl, AboutScreen::WebsiteUrl, AboutScreen::DonationUrl}));
        QCOMPARE(_f->opener.opened, handled ? _f->opener.asked : QList<QUrl>());
        QCOMPARE(AboutScreen::ContactUrl.scheme(), QStringLiteral("mailto"));
    }

    // The version shown is the build's, the one the update check sends; the
    // facts are this build's, the device lines the source's own.
    void aboutSaysWhatIsTrueHere()
    {
        AboutScreen page(_f->opener, {QStringLiteral("Devices come from here"), QStringLiteral("Known by this")});
        QStringList texts;
        for (QLabel *label : page.findChildren<QLabel *>())
            texts << label->text();
        // The macro has to be a string literal, because it is joined to "v" at compile time. The
        // list's contains() matches a whole label, so the version must stand alone in one; a
        // failure prints every label.
        QVERIFY2(texts.contains(QStringLiteral("v" SONALYN_PROJECT_VERSION)), qPrintable(texts.join(u'|')));
        for (const char *shown : {"Devices come from here", "Known by this", "macOS (Intel, 10.15 or later) and Linux"})
            QVERIFY2(texts.contains(QLatin1String(shown)), shown);
        // Here contains() searches inside each text, so an unwanted word fails the test even in
        // the middle of a sentence. The match is case-sensitive.
        for (const QString &text : std::as_const(texts))
            for (const char *untrue : {"Windows", "PowerShell", "hardware ID", "stub devices", "Android"})
                QVERIFY2(!text.contains(QLatin1String(untrue)), qPrintable(text));
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TstLogAndAboutScreens)
#include "tst_LogAndAboutScreens.moc"
