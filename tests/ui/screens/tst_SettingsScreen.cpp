/*
 * Drives a SettingsScreen with simulated clicks and key presses, then checks what the page shows,
 * what the state behind AppRoot holds and what has reached the store. Each test starts from a new
 * ShellFixture; a test that needs names or a theme in place starts the fixture and sets them
 * before the page is built. Input goes in through the page's widgets, state comes back through the
 * root's notifiers, and the store is read through the fixture or straight from its files. Store
 * writes finish later than the click that causes them, so most checks of a result wait for it.
 */
#include "core/storage/BoxCodec.h"
#include "core/theme/ThemeNotifier.h"
#include "platform/LoginItem.h"
#include "platform/Translations.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/SettingsNotifier.h"
#include "support/ShellFixture.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/ImportPreviewDialog.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/OverlayDialog.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/SwitchRow.h"
#include "ui/widgets/ThemeRoles.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <csignal>

class TstSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> _f;
    // Built from objects that belong to _f, so it is declared after it: members are destroyed in
    // reverse order, and the page goes first.
    std::unique_ptr<SettingsScreen> _page;

    // Starts the root only if the test has not done so. A test may therefore call _f->start()
    // itself and fill the store first, while anything in _f->options has to be set before
    // whichever start comes first.
    void showPage()
    {
        if (!_f->root)
            _f->start();
        AppRoot &r = *_f->root;
        _page = std::make_unique<SettingsScreen>(r.theme(), r.appearance(), r.settings(), r.devices(), r.updates(),
                                                 r.log(), SettingsScreen::NamesFiles{r.memory(), _f->files, QString()});
        _page->resize(900, 1200);
        _page->show();
        // The tests send clicks and focus to the window, so it has to be on the screen before any
        // of them goes on.
        QVERIFY(QTest::qWaitForWindowExposed(_page.get()));
    }

    QByteArray settingsFile() { return readAll(_f->home.storeDir() + QStringLiteral("/settings.dolm")); }

    // The keys of the frames in the settings file, in file order.
    QStringList writtenKeys()
    {
        QStringList keys;
        const QByteArray bytes = settingsFile();
        // The fixture's own put of autoUpdate stands first in the file. Encoding the same put
        // again gives its length, so the walk begins at the first frame after it; a fixture that
        // stored something else first would put pos in the wrong place.
        qsizetype pos = BoxCodec::encodePut(QStringLiteral("autoUpdate"), false).value().size(); // the fixture's
        while (pos < bytes.size()) {
            // A length of zero ends the walk. Without that exit pos would stop moving and the loop
            // would not end.
            const quint32 length = BoxCodec::intactFrameLength(bytes.constData() + pos, bytes.size() - pos);
            if (!length)
                break;
            keys << BoxCodec::decodeFrame(bytes.constData() + pos, length).value().key.text();
            pos += length;
        }
        return keys;
    }

    // The texts of the message bars shown on the page.
    QStringList told()
    {
        QStringList texts;
        for (const MessageBar *bar : _page->findChildren<MessageBar *>())
            texts << bar->text();
        return texts;
    }
    // Null when no such dialog exists, which the tests use both to see that none was opened and
    // that one has gone. The search starts at the window, so it also finds a dialog that is not a
    // child of the page itself.
    ImportPreviewDialog *preview()
    {
        return _page->window()->findChild<ImportPreviewDialog *>(QStringLiteral("importPreview"));
    }
    // Takes the name from the devices notifier's state, not from the store, so it shows whether a
    // stored change has reached what the cards draw from. An id that is not in the device list
    // gives an empty string.
    QString shownName(const QString &id)
    {
        for (const AudioDevice &d : _f->root->devices().state()->devices())
            if (d.id() == id)
                return d.displayName();
        return {};
    }

private slots:
    void initTestCase()
    {
        // The default action of this signal ends the process, which would take the whole run down
        // in aSettingThatCantBeSavedIsTold. Ignored, it lets the write return with an error the
        // store can report.
        std::signal(SIGXFSZ, SIG_IGN); // as the program does: a write too large fails
        // As the program does at start: a counted message ("Exported 2 names")
        // takes its English forms from the translators.
        Translations::install(*QCoreApplication::instance());
    }
    // Qt Test calls init() and cleanup() around each data row too, so no row sees the store or the
    // page of the row before.
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // The page uses the fixture's root and files, so it has to go while they still exist.
        _page.reset();
        _f.reset();
    }

    void showsTheDefaults()
    {
        showPage();
        QCOMPARE(_page->themeBox()->currentText(), QStringLiteral("Dracula"));
        QCOMPARE(_page->themeBox()->count(), 13);
        QCOMPARE(_page->themeBox()->itemText(0), QStringLiteral("Hacker Terminal"));
        QCOMPARE(_page->themeBox()->itemText(12), QStringLiteral("Nord"));
        QVERIFY(_page->variantButton(0)->isChecked());
        QCOMPARE(_page->variantButton(2)->text(), QStringLiteral("Hi-Con"));
        QCOMPARE(_page->scaleLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(_page->scaleSlider()->value(), 10);
        QVERIFY(!_page->dyslexiaRow()->isOn());
        QVERIFY(!_page->autoUpdateRow()->isOn()); // stored off by the fixture
        QVERIFY(!_page->minimizeToTrayRow()->isOn());
        const QByteArray before = settingsFile();
        // Writes are not done at once, so the event loop runs for a moment to let one reach the
        // file if showing the page had asked for it.
        QTest::qWait(50);
        QCOMPARE(settingsFile(), before); // showing writes nothing
    }

    // The positions fit steps of 5 points counted from 50%: 125% is (125 - 50) / 5 = 15. For 1.125
    // both values fall on a half, 112.5 and 12.5, and both go up, to 113% and 13. Outside the
    // slider's range the text still gives the real scale, while the position stops at the nearer
    // end, 0 or 30.
    void percentages_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("125%") << 15;
        QTest::newRow("half away from zero") << 1.125 << QStringLiteral("113%") << 13;
        QTest::newRow("below the slider") << 0.3 << QStringLiteral("30%") << 0;
        QTest::newRow("above the slider") << 3.5 << QStringLiteral("350%") << 30;
    }
    void percentages()
    {
        QFETCH(double, scale);
        QFETCH(QString, text);
        QFETCH(int, position);
        QCOMPARE(SettingsScreen::percentText(scale), text);
        QCOMPARE(SettingsScreen::sliderPosition(scale), position);
    }

    // In German, with its numbers: the sign after a space, and a group
    // separator once the scale is large enough for one.
    void percentagesInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << QStringLiteral("de_DE") << 1.5 << QStringLiteral("150 %");
        QTest::newRow("German, a thousand and more") << QStringLiteral("de_DE") << 12.0 << QStringLiteral("1.200 %");
        QTest::newRow("English") << QStringLiteral("en_US") << 12.0 << QStringLiteral("1,200%");
    }
    void percentagesInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(double, scale);
        QFETCH(QString, text);
        // Loaded for every row but installed for the German ones only. Qt asks the translator
        // installed last first, so this one comes before those initTestCase() installed.
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/sonalyn_de.qm")));
        if (locale.startsWith(QLatin1String("de")))
            QCoreApplication::installTranslator(&german);
        // A default-constructed QLocale is a copy of the current default, kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // Kept in a variable and compared only after the locale and translator are back as they
        // were: a failing QCOMPARE returns at once and would leave German numbers and texts to the
        // tests that follow. Removing the translator in the English row, where it was not
        // installed, does nothing.
        const QString shown = SettingsScreen::percentText(scale);
        QLocale::setDefault(before);
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(shown, text);
    }

    // Every value the slider reports stores all four keys, in order.
    void movingTheSliderStoresEachStep()
    {
        showPage();
        QSlider *slider = _page->scaleSlider();
        slider->setFocus();
        // Ten steps of 5 points, from the default 100% to 150%.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(_page->scaleLabel()->text(), QStringLiteral("150%"));
        QCOMPARE(_f->root->theme().state()->uiScale(), 1.5);
        // Ten steps of four keys make 40 frames. The exact count shows that no step was merged
        // with the next or dropped, and waiting for it means the order below is read from a
        // finished file.
        QTRY_COMPARE(writtenKeys().size(), 40);
        // Step n owns the frames from 4n to 4n + 3, so step 3 is read from indexes 12 to 15.
        for (int step = 0; step < 10; ++step)
            QCOMPARE(writtenKeys().mid(step * 4, 4),
                     (QStringList{QStringLiteral("themeFamily"), QStringLiteral("themeVariant"),
                                  QStringLiteral("dyslexiaFont"), QStringLiteral("uiScale")}));
        // A step of 0.05 has no exact binary form, so the stored scale is compared with a
        // tolerance, not for equality.
        QVERIFY(qAbs(_f->storage().get(SettingsKeys::uiScale).value() - 1.5) < 1e-9);
    }

    void hiConStoresAndRecolours()
    {
        showPage();
        QTest::mouseClick(_page->variantButton(2), Qt::LeftButton);
        QVERIFY(_page->variantButton(2)->isChecked());
        // The state changes with the click itself, so it is read at once; the store follows later
        // and is waited for.
        QCOMPARE(_f->root->theme().state()->variant(), ThemeVariant::highContrast);
        QTRY_COMPARE(_f->storage().get(SettingsKeys::themeVariant).value(), QStringLiteral("highContrast"));
        // The selector can't be emptied: a click on the chosen segment keeps it.
        QTest::mouseClick(_page->variantButton(2), Qt::LeftButton);
        QVERIFY(_page->variantButton(2)->isChecked());
    }

    void anUnknownFamilyLeavesNoEntrySelected()
    {
        _f->start();
        _f->waitForAppearance();
        // Waits until the appearance is there before replacing it, so that the family loaded by
        // hand below is the one the page finds.
        QVERIFY(_f->root->theme().loadFromPrefs([] {
            SettingsMap m;
            m.insert(QStringLiteral("themeFamily"), QStringLiteral("solarized"));
            return m;
        }()));
        showPage();
        // For a QComboBox, -1 means that no entry is current. The unknown family is shown as no
        // choice instead of as some other theme.
        QCOMPARE(_page->themeBox()->currentIndex(), -1);
        // Sends the signal a user's choice sends, since setCurrentIndex() would not emit
        // activated(). Entry 12 is Nord, as showsTheDefaults() checks.
        emit _page->themeBox()->activated(12);
        QCOMPARE(_f->root->theme().state()->familyId(), QStringLiteral("nord"));
        QCOMPARE(_page->themeBox()->currentText(), QStringLiteral("Nord"));
    }

    void switchesShowAValueOnlyOnceStored()
    {
        showPage();
        Switch *toggle = _page->minimizeToTrayRow()->toggle();
        QTest::mouseClick(toggle, Qt::LeftButton);
        // No events have run since the click, so the store can't have answered yet and the switch
        // must still show the old value.
        QVERIFY(!toggle->isChecked()); // not before the store has it
        QTRY_VERIFY(toggle->isChecked());
        QVERIFY(_f->storage().get(SettingsKeys::minimizeToTray).value());
        // A click on the row, not the switch, toggles too.
        QTest::mouseClick(_page->runAtStartupRow(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(_f->root->settings().state()->runAtStartup());
        // And it acts: the running program is entered to start at log-in.
        const QString entry = _f->root->loginItem().entryPath();
        // The entry has to lie under the fixture's home, so the test does not touch the log-in
        // items of whoever runs it. The slash keeps a sibling folder that merely begins with the
        // same letters from passing.
        QVERIFY2(entry.startsWith(_f->home.path() + QLatin1Char('/')), qPrintable(entry));
        QVERIFY(readAll(entry).contains(QCoreApplication::applicationFilePath().toUtf8()));
        QTest::mouseClick(_page->runAtStartupRow(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!_f->root->settings().state()->runAtStartup());
        // Switching off takes the entry's file away; an entry left behind with other content would
        // not pass.
        QVERIFY(!QFileInfo::exists(entry));
    }

    // A setting the store can't take (a full disk, say) is told on the page,
    // with what was not saved; the switch keeps its value.
    void aSettingThatCantBeSavedIsTold()
    {
        showPage();
        // Compares only the beginning, because the reason after the colon comes from the failed
        // write and its words are not fixed here. Inside this test the lambda hides the member
        // told().
        const auto told = [this](const QString &start) {
            for (const MessageBar *bar : _page->findChildren<MessageBar *>())
                if (bar->text().startsWith(start))
                    return true;
            return false;
        };
        Switch *toggle = _page->minimizeToTrayRow()->toggle();
        {
            // The limit is the size the file has now, so appending even one byte goes past it and
            // fails while reading still works. It is held by a block of its own, so the store is
            // read again only after the block has ended.
            const FileSizeLimit full(rlim_t(settingsFile().size()));
            QTest::mouseClick(toggle, Qt::LeftButton);
            QTRY_VERIFY(told(QStringLiteral("Minimize to Tray was not saved: ")));
            QVERIFY(!toggle->isChecked());
            QTest::keyClick(_page->themeBox(), Qt::Key_Down); // the next theme, chosen as a user does
            QTRY_VERIFY(told(QStringLiteral("The appearance was not saved: ")));
        }
        // The stored value has to be the old one too: the failed write must not have left the
        // store believing the new one.
        QVERIFY(!_f->storage().get(SettingsKeys::minimizeToTray).value());
    }

    void aManualCheckWithNoServerSaysUpToDate()
    {
        // Listening on port 0 lets the system pick a free port, and closing it again leaves a
        // number where a connection is refused. The address goes into the options before
        // showPage(), which starts the root with them.
        QTcpServer closed; // a port nobody answers on
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        _f->options.update.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        showPage();
        QTest::mouseClick(_page->checkButton(), Qt::LeftButton);
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        // A check that gets no answer is told in the same words as one that finds nothing newer.
        QCOMPARE(_page->findChildren<MessageBar *>().first()->text(),
                 QStringLiteral("You are running the latest version."));
    }

    void clearAll_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel") << false;
        QTest::newRow("clear all") << true;
    }
    void clearAll()
    {
        QFETCH(bool, confirm);
        const QString id = AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("MacBook Pro Speakers"));
        _f->start();
        // Stored before the page is shown, so there is a name that clearing can remove and
        // cancelling must keep.
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(id, QStringLiteral("Desk"))));
        QTRY_VERIFY(_f->root->devices().state()->isData());
        showPage();
        QTest::mouseClick(_page->clearAllButton(), Qt::LeftButton);
        auto *dialog = _page->window()->findChild<OverlayDialog *>(QStringLiteral("clearAllDialog"));
        QVERIFY(dialog && dialog->isVisible());
        // Both rows take the same path and differ only in the button, which is found by its object
        // name.
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(confirm ? QStringLiteral("clearAll") : QStringLiteral("cancel")),
            Qt::LeftButton);
        QTRY_VERIFY(!_page->window()->findChild<OverlayDialog *>(QStringLiteral("clearAllDialog"))); // closed at once
        QTRY_VERIFY(_f->root->devices().state()->isData());
        const bool named = _f->root->devices().state()->devices().first().isRenamed();
        // With "cancel" confirm is false, so the first device must still be renamed and the store
        // not empty; with "clear all" both turn round.
        QCOMPARE(named, !confirm);
        QCOMPARE(_f->storage().getAllCustomNames().value().isEmpty(), confirm);
        // The file is cut to nothing, not extended with removals, so none of the old names stays
        // readable in it.
        if (confirm)
            QCOMPARE(QFileInfo(_f->home.storeDir() + QStringLiteral("/devicenames.dolm")).size(), 0);
    }

    // Clearing every name leaves a line in the log, as each other action does.
    void clearingAllNamesIsLogged()
    {
        const QString id = AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("MacBook Pro Speakers"));
        _f->start();
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(id, QStringLiteral("Desk"))));
        QTRY_VERIFY(_f->root->devices().state()->isData());
        showPage();
        QTest::mouseClick(_page->clearAllButton(), Qt::LeftButton);
        auto *dialog = _page->window()->findChild<OverlayDialog *>(QStringLiteral("clearAllDialog"));
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("clearAll")), Qt::LeftButton);
        // The line is waited for, as clearing goes through the store; the check that the names are
        // gone comes after it.
        QTRY_VERIFY(
            _f->messages(QStringLiteral("AudioDevicesNotifier")).contains(QStringLiteral("Cleared all custom names")));
        QVERIFY(_f->storage().getAllCustomNames().value().isEmpty());
    }

    // The preview names each name it adds and each it may change, with the
    // device it is for: not only how many.
    void thePreviewListsTheNamesItAddsAndChanges()
    {
        const QString speakers = AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("MacBook Pro Speakers"));
        const QString mic = AudioDevice::idFor(AudioDeviceType::input, QStringLiteral("MacBook Pro Microphone"));
        _f->start();
        QTRY_VERIFY(_f->root->devices().state()->isData());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("names.json"));
        // Renamed as the page does, so the store remembers what each is called.
        QVERIFY(QCoro::waitFor(_f->root->memory().renameDevice(speakers, QStringLiteral("Desk"))));
        QVERIFY(QCoro::waitFor(_f->root->memory().renameDevice(mic, QStringLiteral("Podcast Mic"))));
        // Named straight in the store, without a rename, for an id that is not a device in the
        // list. There is no system name to show for it, so the preview below falls back to the id.
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(QStringLiteral("macos-out-77"), QStringLiteral("Old TV"))));
        QVERIFY(writeFile(file, _f->root->memory().exportNames().value()));
        // The file now holds three names. Two are removed and the third is changed from "Desk" to
        // "Couch", which gives the summary of 2 new and 1 different.
        QVERIFY(QCoro::waitFor(_f->storage().removeCustomName(QStringLiteral("macos-out-77"))));
        QVERIFY(QCoro::waitFor(_f->storage().removeCustomName(mic)));
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(speakers, QStringLiteral("Couch"))));
        showPage();
        _f->files.openPath = file;
        QTest::mouseClick(_page->importButton(), Qt::LeftButton);
        ImportPreviewDialog *dialog = preview();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("2 new, 0 the same, 1 different"));
        QStringList added;
        // Reads what a screen reader is given for each line, so the name and its device have to be
        // there as text and not only as a look.
        for (QLabel *line : dialog->findChildren<QLabel *>(QStringLiteral("addition")))
            added << QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name);
        QCOMPARE(added, (QStringList{QStringLiteral("\u201cPodcast Mic\u201d for MacBook Pro Microphone"),
                                     QStringLiteral("\u201cOld TV\u201d for macos-out-77")}));
        // Index 0 is the first conflict, here the only one. The button names the file's "Desk",
        // not the "Couch" that is in the store.
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->takeButton(0))->text(QAccessible::Name),
                 QStringLiteral("Take the file's name \u201cDesk\u201d for MacBook Pro Speakers"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    }

    // A name an earlier build let a placeholder take stays in the store, but
    // never goes into an exported file, nor into the count.
    void anExportLeavesThePlaceholdersOut()
    {
        _f->start();
        QVERIFY(QCoro::waitFor(
            _f->storage().setCustomName(QStringLiteral("stub-output-default"), QStringLiteral("My speakers"))));
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(QStringLiteral("macos-out-77"), QStringLiteral("Old TV"))));
        showPage();
        QTemporaryDir dir;
        _f->files.savePath = dir.filePath(QStringLiteral("names.json"));
        QTest::mouseClick(_page->exportButton(), Qt::LeftButton);
        // Two names are stored but one is counted, so the message speaks of what was written, not
        // of what the store holds.
        QCOMPARE(told(), QStringList{QStringLiteral("Exported 1 name to names.json.")});
        const QByteArray written = readAll(_f->files.savePath);
        QVERIFY(written.contains("\"Old TV\""));
        QVERIFY2(!written.contains("stub-") && !written.contains("My speakers"), written.constData());
        QCOMPARE(_f->storage().getAllCustomNames().value().value(QStringLiteral("stub-output-default")),
                 QStringLiteral("My speakers"));
    }

    void theTransferButtonsAreNamedAndReachable()
    {
        showPage();
        QCOMPARE(_page->exportButton()->accessibleName(), QStringLiteral("Export Names\u2026"));
        QCOMPARE(_page->importButton()->accessibleName(), QStringLiteral("Import Names\u2026"));
        // Tests the Tab bit alone, so a policy that takes focus by click as well passes too.
        for (QPushButton *button : {_page->exportButton(), _page->importButton()})
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
        // From the keyboard: the dialog is asked for, and a cancel does nothing.
        _page->importButton()->setFocus();
        QTest::keyClick(_page->importButton(), Qt::Key_Space);
        // No openPath is set, so the fixture's chooser answers as if the user had cancelled; the
        // titles it was asked with are kept in asked.
        QCOMPARE(_f->files.asked, QStringList{QStringLiteral("Import Names")});
        QVERIFY(!preview());
        QVERIFY(told().isEmpty());
    }

    // The page looks no folder up: the export dialog offers the one it was handed.
    void theExportDialogOpensInTheFolderHandedIn()
    {
        _f->start();
        AppRoot &r = *_f->root;
        // Built here and not by showPage(), which hands in an empty folder. The page is not shown,
        // so the button is pressed with click() instead of a mouse event.
        _page = std::make_unique<SettingsScreen>(
            r.theme(), r.appearance(), r.settings(), r.devices(), r.updates(), r.log(),
            SettingsScreen::NamesFiles{r.memory(), _f->files, QStringLiteral("/srv/shared")});
        _page->exportButton()->click(); // and cancelled
        QCOMPARE(_f->files.suggested, QStringList{QStringLiteral("/srv/shared/Sonalyn Names.json")});
        QVERIFY(told().isEmpty());
    }

    // The bar an export leaves lies over no control of the page: a click at
    // Import's centre, as the window's hit test finds it, opens the import.
    void theExportsMessageLeavesImportToBeClicked()
    {
        showPage();
        QTemporaryDir dir;
        _f->files.savePath = dir.filePath(QStringLiteral("names.json"));
        // Import just above the page's foot, where the bar comes.
        const auto inPage = [this](QWidget *w) { return QRect(w->mapTo(_page.get(), QPoint(0, 0)), w->size()); };
        _page->resize(900, inPage(_page->importButton()).bottom() + 30);
        // The resize takes effect over the next events; the geometry is used only once Import is
        // wholly visible.
        QTRY_COMPARE(_page->importButton()->visibleRegion().boundingRect(), _page->importButton()->rect());
        QWindow *window = _page->windowHandle();
        // Sent to the window and not to the button, so Qt itself finds the widget under the point.
        // A click sent to the button would reach it even with a bar on top.
        QTest::mouseClick(window, Qt::LeftButton, {}, inPage(_page->exportButton()).center());
        QCOMPARE(told(), QStringList{QStringLiteral("Exported 0 names to names.json.")});
        MessageBar *bar = _page->findChild<MessageBar *>();
        QVERIFY(bar && bar->isVisible());
        // Lets the layout settle around the new bar before the rectangles are measured again.
        QCoreApplication::processEvents();
        // Within the page's view, and not under the bar.
        QRect import = inPage(_page->importButton());
        // Cuts the button's rectangle with each parent up to the page, since a scroll area clips
        // what lies outside its view. What is left is the part a user can see and click.
        for (QWidget *w = _page->importButton()->parentWidget(); w != _page.get(); w = w->parentWidget())
            import &= inPage(w);
        // At least half the height must remain in view, so the page may scroll a little to make
        // room but must not push Import away.
        QVERIFY2(import.height() >= _page->importButton()->height() / 2, "Import scrolled out of sight");
        QVERIFY2(!import.intersects(bar->geometry()), "the bar lies over Import");
        QTest::mouseClick(window, Qt::LeftButton, {}, import.center());
        // The second title proves that the click reached Import; with no openPath set, the chooser
        // then counts as cancelled.
        QCOMPARE(_f->files.asked, (QStringList{QStringLiteral("Export Names"), QStringLiteral("Import Names")}));
        QVERIFY(bar->isVisible()); // the click was not the bar's
    }

    // Exported through the chooser, the names cleared, imported back: the
    // preview first, the names only after "Import", and the cards show them.
    void exportThenImportThroughThePage()
    {
        const QString speakers = AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("MacBook Pro Speakers"));
        _f->start();
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(speakers, QStringLiteral("Desk"))));
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(QStringLiteral("macos-out-77"), QStringLiteral("Old TV"))));
        showPage();
        QTemporaryDir dir;
        _f->files.savePath = dir.filePath(QStringLiteral("names.json"));
        QTest::mouseClick(_page->exportButton(), Qt::LeftButton);
        QCOMPARE(told(), QStringList{QStringLiteral("Exported 2 names to names.json.")});
        QVERIFY(readAll(_f->files.savePath).contains("\"Desk\""));

        _f->root->memory().clearAllNames();
        // Waits until the cleared names have reached the device list, so that "Desk" further down
        // can only come from the import.
        QTRY_COMPARE(shownName(speakers), QStringLiteral("MacBook Pro Speakers"));
        _f->files.openPath = _f->files.savePath;
        QTest::mouseClick(_page->importButton(), Qt::LeftButton);
        ImportPreviewDialog *dialog = preview();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("2 new, 0 the same, 0 different"));
        // There is no conflict, so there is no pair of buttons and the lookup gives null.
        QVERIFY(!dialog->keepButton(0));
        // Gives a store write that came too early the time to show itself; checked at once, it
        // could be missed.
        QTest::qWait(20);
        QVERIFY(_f->storage().getAllCustomNames().value().isEmpty()); // not before "Import"
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(told().contains(QStringLiteral("Imported 2 names.")));
        QTRY_COMPARE(shownName(speakers), QStringLiteral("Desk"));
        // This id is not a device in the list, so its name can be checked in the store only.
        QCOMPARE(_f->storage().getAllCustomNames().value().value(QStringLiteral("macos-out-77")),
                 QStringLiteral("Old TV"));
    }

    // A conflict is shown with its device and both names, and the choice made in the dialog is what is stored.
    void aConflictsChoiceInThePreviewIsStored_data()
    {
        QTest::addColumn<bool>("take");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("keep current") << false << false;
        QTest::newRow("take the file's") << true << false;
        // Takes the file's name and then cancels, so it shows that the choice alone stores
        // nothing. Cancelling with the current name kept would give "Desk" in any case.
        QTest::newRow("cancelled") << true << true;
    }
    void aConflictsChoiceInThePreviewIsStored()
    {
        QFETCH(bool, take);
        QFETCH(bool, cancel);
        const QString speakers = AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("MacBook Pro Speakers"));
        _f->start();
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(speakers, QStringLiteral("Desk"))));
        QTemporaryDir dir;
        _f->files.openPath = dir.filePath(QStringLiteral("names.json"));
        // Written by hand instead of exported, so the file's "Office" can differ from the stored
        // "Desk" for the same id without changing the store in between.
        QVERIFY(writeFile(_f->files.openPath, QStringLiteral(R"({"format": "sonalyn-names", "version": 1, "devices": [
            {"id": "%1", "customName": "Office", "systemName": "MacBook Pro Speakers", "type": "output",
             "lastSeen": null, "hidden": false}]})")
                                                  .arg(speakers)
                                                  .toUtf8()));
        showPage();
        QTest::mouseClick(_page->importButton(), Qt::LeftButton);
        ImportPreviewDialog *dialog = preview();
        QVERIFY(dialog);
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("0 new, 0 the same, 1 different"));
        QRadioButton *keep = dialog->keepButton(0), *takeIt = dialog->takeButton(0);
        QVERIFY(keep->isChecked()); // nothing is replaced unasked
        QCOMPARE(keep->accessibleName(), QStringLiteral("Keep current name \u201cDesk\u201d for MacBook Pro Speakers"));
        QCOMPARE(takeIt->accessibleName(),
                 QStringLiteral("Take the file's name \u201cOffice\u201d for MacBook Pro Speakers"));
        QCOMPARE(takeIt->accessibleDescription(), QStringLiteral("MacBook Pro Speakers (%1)").arg(speakers));
        QVERIFY(takeIt->focusPolicy() & Qt::TabFocus);
        // Clicks near the left edge, where the indicator is: a radio button stretched by its
        // layout may not react at its centre.
        if (take)
            QTest::mouseClick(takeIt, Qt::LeftButton, {}, QPoint(8, takeIt->height() / 2));
        QCOMPARE(takeIt->isChecked(), take);
        QTest::mouseClick(cancel ? dialog->cancelButton() : dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(!preview());
        // Only choosing the file's name and also importing gives "Office"; the other two rows must
        // end with "Desk".
        const QString expected = take && !cancel ? QStringLiteral("Office") : QStringLiteral("Desk");
        if (!cancel)
            QTRY_VERIFY(!told().isEmpty());
        // An unwanted write would come late, and with the old name expected the check below would
        // pass before it arrived.
        QTest::qWait(20);
        QCOMPARE(_f->storage().getAllCustomNames().value().value(speakers), expected);
        QTRY_COMPARE(shownName(speakers), expected);
    }

    // A file the page refuses is told on it, with no preview, and the store keeps every byte.
    void aRefusedFileIsToldAndChangesNothing()
    {
        _f->start();
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(QStringLiteral("macos-out-77"), QStringLiteral("TV"))));
        // Read after the name is stored and before the import, to be compared byte for byte: even
        // a rewrite of the same names that changed the file would show.
        const QByteArray names = readAll(_f->home.storeDir() + QStringLiteral("/devicenames.dolm"));
        QTemporaryDir dir;
        _f->files.openPath = dir.filePath(QStringLiteral("names.json"));
        // Well formed except for its version: 2, where the accepted file in the conflict test has
        // 1. The version alone causes the refusal.
        QVERIFY(writeFile(_f->files.openPath, R"({"format": "sonalyn-names", "version": 2, "devices": []})"));
        showPage();
        QTest::mouseClick(_page->importButton(), Qt::LeftButton);
        QVERIFY(!preview());
        QCOMPARE(told(), QStringList{QStringLiteral(
                             "Nothing was imported: This file was written by a newer Sonalyn (format version 2).")});
        QCOMPARE(readAll(_f->home.storeDir() + QStringLiteral("/devicenames.dolm")), names);
    }
};

// Makes a QApplication, which widgets need. The class is declared in this .cpp file, so moc's code
// for it is included below; Qt Test finds the private slots through that.
QTEST_MAIN(TstSettingsScreen)
#include "tst_SettingsScreen.moc"
