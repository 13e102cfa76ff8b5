// Devices the user named stay theirs while away: listed under "Not
// connected" with what they were called and when they were last seen,
// forgotten on request (with an undo), hidden and shown again. The real
// program's root on a stand-in system_profiler whose report the test changes.
#include "core/storage/StorageService.h"
#include "platform/Translations.h"
#include "providers/AudioDevicesNotifier.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/OverlayDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

// Runs the HomeScreen page on a started root whose device report the test writes, and checks what
// becomes of devices that leave, are forgotten or are hidden, both on the page and in storage.
// start() names Headphones "Cans" and shows the page; unplugHeadphones() then takes that device
// out of the report and returns once the page lists it as away. Page and storage may follow an
// action only later, so the tests poll with the QTRY_ macros. The two tests of the "last seen"
// wording need no page: they call HomeScreen::awayDetails() with a fixed date.
class TstRememberedDevices : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> _f;
    std::unique_ptr<HomeScreen> _page;

    AudioDevicesNotifier &devices() { return _f->root->devices(); }
    // The id follows from the type and the system name, so a test can look a device up in storage
    // without finding it in a listing first. It covers outputs only.
    static QString idOf(const QString &name) { return AudioDevice::idFor(AudioDeviceType::output, name); }
    QString factsFile() const { return _f->home.storeDir() + QStringLiteral("/devicefacts.dolm"); }

    // Speakers and Headphones, the latter named "Cans"; the page shown.
    void start()
    {
        _f->profiler.setReport(StandInProfiler::outputs({QStringLiteral("Speakers"), QStringLiteral("Headphones")}));
        _f->start();
        QTRY_VERIFY(devices().state()->isData());
        // The name is stored before the page is built, so the page has it from its first showing.
        // It is also what keeps Headphones listed once unplugged.
        QVERIFY(QCoro::waitFor(
            _f->root->memory().renameDevice(idOf(QStringLiteral("Headphones")), QStringLiteral("Cans"))));
        _page = std::make_unique<HomeScreen>(devices(), _f->root->memory(), _f->root->settings(), _f->log());
        _page->resize(900, 900);
        _page->show();
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
    }
    // The report without Headphones, listed again.
    void unplugHeadphones()
    {
        _f->profiler.setReport(StandInProfiler::outputs({QStringLiteral("Speakers")}));
        // The refresh is awaited, then the page is polled on its own, as it may catch up later. On
        // return a caller can use the section at once.
        QCoro::waitFor(devices().refresh());
        QTRY_VERIFY(_page->notConnectedSection(AudioDeviceType::output));
    }
    // Searches by system name, so the device shown as "Cans" is still found as "Headphones". Null
    // means no card, which the tests use to see a device leave the list.
    DeviceCard *card(const QString &systemName) const
    {
        for (DeviceCard *c : _page->cards())
            if (c->device().systemName() == systemName)
                return c;
        return nullptr;
    }
    MessageBar *bar() const
    {
        // Takes the last bar among the page's children, or null when there is none.
        const auto bars = _page->findChildren<MessageBar *>();
        return bars.isEmpty() ? nullptr : bars.last();
    }

private slots:
    // As the program does at start: "Last seen 3 days ago" takes its
    // English forms from the translators.
    void initTestCase() { Translations::install(*QCoreApplication::instance()); }
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // The page holds on to the root's notifier, memory and settings, so it is destroyed before
        // the fixture that owns them.
        _page.reset();
        _f.reset();
    }

    void aDeviceThatLeavesIsListedAsNotConnected()
    {
        start();
        QTRY_VERIFY(QFileInfo(factsFile()).size() > 0); // named: remembered
        // The file's size serves as the sign of a write: after three more listings of the same
        // devices it has to be unchanged.
        const qint64 remembered = QFileInfo(factsFile()).size();
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(devices().refresh());
        // A write that must not happen cannot be polled for, so a late one is given 100 ms to show
        // itself.
        QTest::qWait(100);
        QCOMPARE(QFileInfo(factsFile()).size(), remembered); // devices that merely stay write nothing

        // Taken after the naming and before the unplugging, so a `lastSeen` at or past it was
        // stamped when the device left and not when it was named.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        unplugHeadphones();
        DeviceSection *away = _page->notConnectedSection(AudioDeviceType::output);
        QCOMPARE(away->title(), QStringLiteral("Not connected (1)"));
        QCOMPARE(away->rows().size(), 1);
        QCOMPARE(away->rows().first().name, QStringLiteral("Cans"));
        QCOMPARE(away->rows().first().details, QStringLiteral("System: Headphones \u00b7 Last seen today"));
        QTRY_VERIFY(devices().state()->away().value(0).lastSeen >= before);
        QCOMPARE(_page->cards().size(), size_t(1));

        // Closed at first; opened by keyboard, and remembered.
        QVERIFY(!away->isExpanded());
        QVERIFY(!away->actionButtons().first()->isVisibleTo(_page.get()));
        away->toggle()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(away->toggle(), Qt::Key_Space);
        QVERIFY(away->isExpanded());
        // The open state has to reach the settings before the next page is built, since that page
        // reads it from there.
        QTRY_VERIFY(_f->root->settings().state()->notConnectedOpen());
        QCOMPARE(QAccessible::queryAccessibleInterface(away->toggle())->text(QAccessible::Name),
                 QStringLiteral("Not connected (1)"));
        // The new page is built before the assignment destroys the old one. `away` pointed into
        // the old page and must not be used from here on.
        _page = std::make_unique<HomeScreen>(devices(), _f->root->memory(), _f->root->settings(), _f->log());
        _page->show();
        QTRY_VERIFY(_page->notConnectedSection(AudioDeviceType::output));
        QVERIFY(_page->notConnectedSection(AudioDeviceType::output)->isExpanded());

        // Back again: its card, with its name.
        _f->profiler.setReport(StandInProfiler::outputs({QStringLiteral("Speakers"), QStringLiteral("Headphones")}));
        QCoro::waitFor(devices().refresh());
        QTRY_VERIFY(card(QStringLiteral("Headphones")));
        QCOMPARE(card(QStringLiteral("Headphones"))->device().displayName(), QStringLiteral("Cans"));
        // Headphones was the only device away, so the section goes with its return instead of
        // staying as an empty one.
        QVERIFY(!_page->notConnectedSection(AudioDeviceType::output));
    }

    void lastSeenReadsAsPeopleSayIt_data()
    {
        QTest::addColumn<qint64>("daysAgo");
        QTest::addColumn<QString>("said");
        QTest::newRow("today") << qint64(0) << QStringLiteral("System: Headphones \u00b7 Last seen today");
        QTest::newRow("yesterday") << qint64(1) << QStringLiteral("System: Headphones \u00b7 Last seen yesterday");
        QTest::newRow("3 days") << qint64(3) << QStringLiteral("System: Headphones \u00b7 Last seen 3 days ago");
        QTest::newRow("a week") << qint64(7) << QStringLiteral("System: Headphones \u00b7 Last seen 7 days ago");
        // 30 days before 17 December 2026 is 17 November 2026, as November has 30 days.
        QTest::newRow("past a week") << qint64(30)
                                     << QStringLiteral("System: Headphones \u00b7 Last seen 17 November 2026");
        // -1 marks a device whose last sighting is not known; the test turns it into a time of 0.
        QTest::newRow("not known") << qint64(-1) << QStringLiteral("System: Headphones");
    }
    void lastSeenReadsAsPeopleSayIt()
    {
        QFETCH(qint64, daysAgo);
        QFETCH(QString, said);
        // A fixed moment keeps the expected dates true on whatever day the test runs. addDays()
        // keeps the clock time, so noon stays noon and each row falls on the calendar day it
        // means.
        const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
        const qint64 seen = daysAgo < 0 ? 0 : now.addDays(-daysAgo).toMSecsSinceEpoch();
        // Past a week the text holds a written-out date, whose form depends on the default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        const AwayDevice device{idOf(QStringLiteral("Headphones")), QStringLiteral("Cans"),
                                QStringLiteral("Headphones"), AudioDeviceType::output, seen};
        QCOMPARE(HomeScreen::awayDetails(device, now), said);
        // A name from a build that remembered nothing more: its id.
        const AwayDevice unknown{QStringLiteral("macos-out-1"), QStringLiteral("Old"), {}, AudioDeviceType::output, 0};
        // With no system name the details fall back to the id, and a time of 0 adds no "last seen"
        // part.
        QCOMPARE(HomeScreen::awayDetails(unknown, now), QStringLiteral("ID: macos-out-1"));
    }

    // In German: the number's own form, and past a week the date the
    // German way, day first with its full stop, the month's German name.
    void lastSeenInGerman_data()
    {
        QTest::addColumn<qint64>("daysAgo");
        QTest::addColumn<QString>("said");
        QTest::newRow("today") << qint64(0) << QStringLiteral("Systemname: Headphones \u00b7 Zuletzt heute gesehen");
        QTest::newRow("yesterday") << qint64(1)
                                   << QStringLiteral("Systemname: Headphones \u00b7 Zuletzt gestern gesehen");
        QTest::newRow("3 days") << qint64(3)
                                << QStringLiteral("Systemname: Headphones \u00b7 Zuletzt vor 3 Tagen gesehen");
        QTest::newRow("past a week") << qint64(30)
                                     << QStringLiteral(
                                            "Systemname: Headphones \u00b7 Zuletzt gesehen am 17. November 2026");
        QTest::newRow("not known") << qint64(-1) << QStringLiteral("Systemname: Headphones");
    }
    void lastSeenInGerman()
    {
        QFETCH(qint64, daysAgo);
        QFETCH(QString, said);
        const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
        const qint64 seen = daysAgo < 0 ? 0 : now.addDays(-daysAgo).toMSecsSinceEpoch();
        QTranslator german;
        // Loaded before anything is installed, so a failure here returns with the application's
        // language untouched.
        QVERIFY(german.load(QStringLiteral(":/i18n/sonalyn_de.qm")));
        // Qt asks the translator installed last first, so German wins over those from
        // initTestCase().
        QCoreApplication::installTranslator(&german);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const AwayDevice device{idOf(QStringLiteral("Headphones")), QStringLiteral("Cans"),
                                QStringLiteral("Headphones"), AudioDeviceType::output, seen};
        const QString details = HomeScreen::awayDetails(device, now);
        // Locale and translator are put back before the comparison: a failing QCOMPARE returns at
        // once and would leave German in place for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(details, said);
    }

    // Forget asks first; once forgotten, the bar offers the way back.
    void forgettingAsksAndCanBeUndone_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("forgotten") << false;
        QTest::newRow("undone") << true;
    }
    void forgettingAsksAndCanBeUndone()
    {
        QFETCH(bool, undo);
        start();
        unplugHeadphones();
        DeviceSection *away = _page->notConnectedSection(AudioDeviceType::output);
        away->setExpanded(true);
        QPushButton *forget = away->actionButtons().first();
        // The button's name is only "Forget", the same on every row; the description is what tells
        // a screen reader which device it means.
        QCOMPARE(QAccessible::queryAccessibleInterface(forget)->text(QAccessible::Description), QStringLiteral("Cans"));

        // Cancelled: nothing changes.
        forget->click();
        auto *dialog = _page->window()->findChild<OverlayDialog *>(QStringLiteral("forgetDialog"));
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Waits until the cancelled dialog is gone, so that the search after the next click cannot
        // find it again.
        QTRY_VERIFY(!_page->window()->findChild<OverlayDialog *>(QStringLiteral("forgetDialog")));
        QVERIFY(_f->storage().getAllCustomNames().value().contains(idOf(QStringLiteral("Headphones"))));

        forget->click();
        dialog = _page->window()->findChild<OverlayDialog *>(QStringLiteral("forgetDialog"));
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("forget"))->click();
        QTRY_VERIFY(!_page->notConnectedSection(AudioDeviceType::output));
        QVERIFY(!_f->storage().getAllCustomNames().value().contains(idOf(QStringLiteral("Headphones"))));
        // Name and facts are stored apart, and forgetting has to remove both; a leftover in either
        // would still remember the device.
        QVERIFY(!_f->storage().getAllDeviceFacts().value().contains(idOf(QStringLiteral("Headphones"))));
        QTRY_VERIFY(bar());
        QCOMPARE(bar()->text(), QStringLiteral("Forgot \u201cCans\u201d."));
        QVERIFY(bar()->actionButton());
        QCOMPARE(bar()->actionButton()->text(), QStringLiteral("Undo"));
        if (!undo)
            return;
        bar()->actionButton()->click();
        QTRY_VERIFY(_page->notConnectedSection(AudioDeviceType::output));
        // The undo has to bring back more than the name: the system name and the time last seen
        // come from the facts.
        QCOMPARE(_page->notConnectedSection(AudioDeviceType::output)->rows().first().details,
                 QStringLiteral("System: Headphones \u00b7 Last seen today"));
        QCOMPARE(*_f->storage().getAllCustomNames().value().find(idOf(QStringLiteral("Headphones"))),
                 QStringLiteral("Cans"));
    }

    // A hidden device leaves the list for the foot of the page, and comes back.
    void hidingAndShowing()
    {
        start();
        QPushButton *hide = card(QStringLiteral("Speakers"))->hideButton();
        QCOMPARE(QAccessible::queryAccessibleInterface(hide)->text(QAccessible::Description),
                 QStringLiteral("Speakers"));
        // Presses the button through the accessibility interface, the way assistive technology
        // does, and not by click().
        QAccessible::queryAccessibleInterface(hide)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!card(QStringLiteral("Speakers")));
        QTRY_VERIFY(_page->hiddenSection(AudioDeviceType::output));
        QCOMPARE(_page->hiddenSection(AudioDeviceType::output)->title(), QStringLiteral("Hidden (1)"));
        QCOMPARE(_page->hiddenSection(AudioDeviceType::output)->rows().first().name, QStringLiteral("Speakers"));
        // Speakers was never named, yet hiding it makes a facts entry, as the flag is kept there.
        QVERIFY(_f->storage().getAllDeviceFacts().value().find(idOf(QStringLiteral("Speakers")))->hidden);
        // The title counts only the cards that show: Headphones is left, Speakers is not counted.
        QCOMPARE(_page->sectionTitles().first(), QStringLiteral("Output Devices (1)"));

        // Hidden in a new run as well.
        QCoro::waitFor(devices().refresh());
        QTRY_VERIFY(devices().state()->isData());
        // A fresh listing still reports Speakers, so the flag has to be applied to it again.
        QVERIFY(devices().state()->isHidden(idOf(QStringLiteral("Speakers"))));

        _page->hiddenSection(AudioDeviceType::output)->actionButtons().first()->click();
        QTRY_VERIFY(card(QStringLiteral("Speakers")));
        QVERIFY(!_page->hiddenSection(AudioDeviceType::output));
        // Showing the device turns the flag off but keeps its facts entry; `find()` is
        // dereferenced on that ground.
        QVERIFY(!_f->storage().getAllDeviceFacts().value().find(idOf(QStringLiteral("Speakers")))->hidden);
    }

    // A long-used store remembers many devices: their closed sections make
    // no rows, and opened, each row is there, named and reached by Tab from
    // the section's title in list order; closed again, the rows go.
    void aClosedSectionMakesNoRows()
    {
        start();
        constexpr int Outputs = 60, Inputs = 40;
        for (int i = 0; i < Outputs + Inputs; ++i) {
            // Numbers 0 to 59 become outputs and 60 to 99 inputs, so the first input is
            // "linux-in-60", named "Room 60". None of these ids is in the report, so all of them
            // count as away.
            const QString id = (i < Outputs ? QStringLiteral("linux-out-%1") : QStringLiteral("linux-in-%1")).arg(i);
            QVERIFY(QCoro::waitFor(_f->storage().setCustomName(id, QStringLiteral("Room %1").arg(i))));
        }
        // The names went straight into storage, past the page's memory object, so the devices are
        // listed again to bring them in.
        QCoro::waitFor(devices().refresh());
        QTRY_VERIFY(_page->notConnectedSection(AudioDeviceType::input));
        DeviceSection *outputs = _page->notConnectedSection(AudioDeviceType::output);
        DeviceSection *inputs = _page->notConnectedSection(AudioDeviceType::input);
        // Exactly 60: Headphones has a name too, but it is connected and so not counted.
        QCOMPARE(outputs->title(), QStringLiteral("Not connected (%1)").arg(Outputs));
        // The section knows its 40 rows while closed; only their widgets are missing.
        QCOMPARE(inputs->rows().size(), Inputs);
        // A QLabel is also a QFrame and so counts twice, which does not matter as the sum is only
        // compared with zero. The title's toggle is none of the three kinds, or a closed section
        // could not reach zero.
        const auto rowWidgets = [](DeviceSection *section) {
            return section->findChildren<QPushButton *>().size() + section->findChildren<QLabel *>().size() +
                   section->findChildren<QFrame *>().size();
        };
        for (DeviceSection *section : {outputs, inputs}) {
            QVERIFY(!section->isExpanded());
            QCOMPARE(rowWidgets(section), 0);
        }

        _page->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the Tab presses below
        // would have no target.
        QVERIFY(QTest::qWaitForWindowActive(_page.get()));
        outputs->toggle()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(outputs->toggle(), Qt::Key_Space);
        // One key press on the outputs' title opens both sections, as they share one open state.
        // Each row then has exactly one push button.
        for (DeviceSection *section : {outputs, inputs}) {
            QVERIFY(section->isExpanded());
            QCOMPARE(section->findChildren<QPushButton *>().size(), section->rows().size());
        }
        // The focus starts on the title, so the first Tab lands on row 0 and pass `i` on row `i`.
        // Comparing each description with that row's name catches a wrong order as well as a
        // skipped row.
        for (int i = 0; i < Outputs; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *forget = qobject_cast<QPushButton *>(QApplication::focusWidget());
            QVERIFY2(forget && forget->isVisibleTo(_page.get()), qPrintable(QString::number(i)));
            QCOMPARE(QAccessible::queryAccessibleInterface(forget)->text(QAccessible::Name), QStringLiteral("Forget"));
            QCOMPARE(QAccessible::queryAccessibleInterface(forget)->text(QAccessible::Description),
                     outputs->rows().at(i).name);
        }
        // One Tab past the 60th row leaves the section and reaches the title of the next.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), inputs->toggle());

        // Closed from the other title this time, which has to close both again and take the row
        // widgets away.
        QTest::keyClick(inputs->toggle(), Qt::Key_Space);
        for (DeviceSection *section : {outputs, inputs}) {
            QVERIFY(!section->isExpanded());
            QCOMPARE(rowWidgets(section), 0);
        }
    }

    // "Clear All Names" forgets what was remembered too; and at exit the
    // named devices connected then are marked as seen then.
    void clearingAllAndLeaving()
    {
        start();
        // Taken after start(), so the time stored when the device was named cannot satisfy the
        // check; only the stamp made by finish() can.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        _f->root->finish();
        QTRY_VERIFY(_f->storage().getAllDeviceFacts().value().value(idOf(QStringLiteral("Headphones")))->lastSeen >=
                    before);
        // The call is not awaited, so both stores are polled until they are empty. The root's
        // memory is still in use here after finish().
        _f->root->memory().clearAllNames();
        QTRY_VERIFY(_f->storage().getAllDeviceFacts().value().isEmpty());
        QTRY_VERIFY(_f->storage().getAllCustomNames().value().isEmpty());
    }
};

QTEST_MAIN(TstRememberedDevices)
#include "tst_RememberedDevices.moc"
