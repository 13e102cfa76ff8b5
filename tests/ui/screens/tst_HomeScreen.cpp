/*
 * Drives a HomeScreen built directly on the program's device holder, memory, settings and log,
 * without the shell window, and checks its loading, device, empty and error states, its notices
 * and the renaming of devices. showPage() starts the program if that has not been done and puts a
 * page on it; the first listing arrives later through the event loop, so tests wait for the body
 * or the number of cards before they touch a card. A rename runs from the card's field through the
 * page into the store, and is read back from both ends, labels and storage. The notice texts are
 * checked without a page, by handing invented states to the static noticeFor(). The page works on
 * objects it does not own, so it has to be destroyed before them.
 */
#include "core/logging/LogService.h"
#include "core/storage/BoxCodec.h"
#include "platform/Translations.h"
#include "platform/UserDirs.h"
#include "providers/AudioDevicesNotifier.h"
#include "support/FakeDeviceSource.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/LevelBar.h"
#include "ui/widgets/MessageBar.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <csignal>

namespace {

// The id is computed from type and name, as for a device from a real report, so the same arguments
// lead to the same id and a stored name can be matched to it.
AudioDevice device(const QString &name, AudioDeviceType type)
{
    return AudioDevice(AudioDevice::idFor(type, name), name, std::nullopt, type, false,
                       QStringLiteral("system_profiler"));
}

} // namespace

// The page against the real holder; the enumeration is faked where the
// system's report can't produce the state (an empty list).
class TstHomeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> _f;
    // Declared after the fixture, so that it is also destroyed before it if cleanup() has not run:
    // the page uses the fixture's holder, memory, settings and log.
    std::unique_ptr<HomeScreen> _page;

    // The program started (the first listing under way), and the page on it.
    void showPage(int width = 900)
    {
        // A test may have started the program already in order to prepare the store, as
        // clearingEmptiesTheFieldAtOnce() does; a second start is then left out.
        if (!_f->root)
            _f->start();
        _page = std::make_unique<HomeScreen>(_f->root->devices(), _f->root->memory(), _f->root->settings(), _f->log());
        _page->resize(width, 700);
        _page->show();
    }

    // Outputs come before inputs, so with the default report 0 is the output and 1 the input. The
    // index is not checked, so a test waits for its cards first, and it asks again at each use
    // instead of keeping the pointer.
    DeviceCard *card(int i) { return _page->cards()[size_t(i)]; }

private slots:
    void initTestCase()
    {
        // By default this signal ends the process, so the test that lowers the file size limit
        // would take the whole run with it. Ignored, it leaves a failed write that the store can
        // report.
        std::signal(SIGXFSZ, SIG_IGN); // as the program does: a write too large fails
        // As the program does at start: a counted text ("… stand in …")
        // takes its English forms from the translators.
        Translations::install(*QCoreApplication::instance());
    }
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // The page goes before the fixture whose objects it uses.
        _page.reset();
        _f.reset();
    }

    void showsLoadingThenBothSections()
    {
        showPage();
        // Nothing has run the event loop for the listing since showPage(), so the page must still
        // be loading; waiting here could miss that state.
        QCOMPARE(_page->body(), HomeScreen::Body::loading);
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
        QCOMPARE(_page->sectionTitles(),
                 (QStringList{QStringLiteral("Output Devices (1)"), QStringLiteral("Input Devices (1)")}));
        QCOMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("MacBook Pro Speakers"));
        // The number is written out on purpose. Custom names are stored under this id, so a change
        // in how it is computed would part users from the names they gave.
        QCOMPARE(card(0)->idLabel()->text(), QStringLiteral("ID: macos-out-4160761821830986960"));
        QVERIFY(card(0)->systemNameLabel()->isHidden());
        QVERIFY(card(0)->defaultBadge()->isHidden());
        QVERIFY(card(0)->clearButton()->isHidden());
        QCOMPARE(card(0)->nameField()->placeholderText(), QStringLiteral("Enter custom name..."));
        // system_profiler can only list: no device controls beyond renaming.
        for (DeviceCard *c : _page->cards())
            for (QWidget *w :
                 {static_cast<QWidget *>(c->makeDefaultButton()), static_cast<QWidget *>(c->testSoundButton()),
                  static_cast<QWidget *>(c->showLevelButton()), static_cast<QWidget *>(c->levelBar())})
                QVERIFY(w->isHidden());
        QCOMPARE(card(1)->device().type(), AudioDeviceType::input);
        // Refresh shows the progress indicator again.
        _f->root->devices().refresh();
        // refresh() returns before the new listing is there, so the loading state can be seen
        // without waiting, and the cards are awaited after it.
        QCOMPARE(_page->body(), HomeScreen::Body::loading);
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
    }

    void placeholdersShowBothSectionsWithTheBadge()
    {
        _f->profiler.setExitCode(1);
        showPage();
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
        QCOMPARE(_page->sectionTitles(),
                 (QStringList{QStringLiteral("Output Devices (1)"), QStringLiteral("Input Devices (1)")}));
        for (int i = 0; i < 2; ++i) {
            // isVisibleTo() asks whether the badge would show if the page did, so the answer does
            // not depend on the window being on screen.
            QVERIFY(card(i)->defaultBadge()->isVisibleTo(_page.get()));
            QCOMPARE(card(i)->defaultBadge()->text(), QStringLiteral("Default"));
        }
    }

    // With system_profiler the placeholders stay (default, renameable), and
    // one line says what they are.
    void placeholdersAreSaidToStandIn()
    {
        _f->profiler.setExitCode(1);
        showPage();
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
        QCOMPARE(_page->noticeText(), QStringLiteral("\u201cDefault Output Device\u201d and \u201cDefault Input "
                                                     "Device\u201d stand in for devices the system did not report."));
        QVERIFY(card(0)->nameField()->isVisibleTo(_page.get()));
        _f->profiler.setExitCode(0);
        // waitFor() runs the event loop until the refresh is done, so the notice can be compared
        // at once. With real devices in the list there is nothing left to explain.
        QCoro::waitFor(_f->root->devices().refresh());
        QCOMPARE(_page->noticeText(), QString());
    }

    // What the page says of each state: the source's kind decides whether
    // a missing kind is news.
    void theNoticeSaysWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("devices"); // "out:Name", "in:Name", "stub"
        QTest::addColumn<bool>("unreachable");
        // Says whether the source itself reports that a kind of device is missing. If not, a
        // missing kind is passed over in silence.
        QTest::addColumn<bool>("reportsNone");
        QTest::addColumn<QString>("notice");
        // The %1 is filled in for each case, for example with "input devices" when just an output
        // is there.
        const QString none = QStringLiteral("The sound server reports no %1. Connect one, or turn it on in the "
                                            "system's sound settings, and it appears here at once.");
        // The list is empty here too, so this row also shows which text wins: an unreachable
        // server is named instead of a server without devices.
        QTest::newRow("unreachable") << QStringList{} << true << true
                                     << QStringLiteral("Sonalyn can't reach the sound server (PulseAudio or PipeWire). "
                                                       "Check that it is running (it starts with your desktop session; "
                                                       "logging out and in again starts it), and the devices appear "
                                                       "here as soon as it answers.");
        QTest::newRow("no devices") << QStringList{} << false << true
                                    << none.arg(QStringLiteral("output or input devices"));
        QTest::newRow("no outputs") << QStringList{QStringLiteral("in:Mic")} << false << true
                                    << none.arg(QStringLiteral("output devices"));
        QTest::newRow("no inputs") << QStringList{QStringLiteral("out:Speakers")} << false << true
                                   << none.arg(QStringLiteral("input devices"));
        QTest::newRow("both") << QStringList{QStringLiteral("out:Speakers"), QStringLiteral("in:Mic")} << false << true
                              << QString();
        // Has the same device as "no inputs" above and differs in reportsNone alone, which is
        // enough to turn the notice into none.
        QTest::newRow("a source that stands placeholders in, with outputs only")
            << QStringList{QStringLiteral("out:Speakers")} << false << false << QString();
    }
    void theNoticeSaysWhatIsMissing()
    {
        QFETCH(QStringList, devices);
        QFETCH(bool, unreachable);
        QFETCH(bool, reportsNone);
        QFETCH(QString, notice);
        QList<AudioDevice> list;
        // The part after the colon is the name and the part before it the type: "in:Mic" gives an
        // input called Mic, and "out:Speakers" an output called Speakers.
        for (const QString &spec : std::as_const(devices))
            list << device(spec.mid(spec.indexOf(u':') + 1),
                           spec.startsWith(QLatin1String("in")) ? AudioDeviceType::input : AudioDeviceType::output);
        // The last argument is the reason the source could not be reached, or nothing when it
        // could. The word "refused" does not turn up in the expected notice, so its presence
        // counts and not its text.
        const auto state =
            DeviceListState::data(list, {}, {}, unreachable ? std::optional(QStringLiteral("refused")) : std::nullopt);
        DeviceSource::Capabilities source;
        source.reportsNone = reportsNone;
        QCOMPARE(HomeScreen::noticeFor(*state, source), notice);
    }

    // In German, whole sentences: the number of stand-ins decides the verb,
    // the names are quoted the German way.
    void theNoticeInGerman_data()
    {
        QTest::addColumn<QStringList>("devices"); // "out:Name", "in:Name", "stub:N" (placeholder N)
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("notice");
        QTest::newRow("unreachable")
            << QStringList{} << true
            << QStringLiteral("Sonalyn erreicht den Soundserver (PulseAudio oder PipeWire) nicht. Prüfen Sie, ob er "
                              "läuft (er startet mit Ihrer Desktopsitzung; Ab- und wieder Anmelden startet ihn), dann "
                              "erscheinen die Geräte hier, sobald er antwortet.");
        QTest::newRow("no outputs") << QStringList{QStringLiteral("in:Mic")} << false
                                    << QStringLiteral(
                                           "Der Soundserver meldet keine Ausgabegeräte. Schließen Sie eines "
                                           "an oder schalten Sie es in den Toneinstellungen des Systems ein, "
                                           "dann erscheint es hier sofort.");
        // One placeholder takes "steht" and two take "stehen", so this row and the next differ in
        // the verb as well as in the names.
        QTest::newRow("one stand-in") << QStringList{QStringLiteral("stub:0"), QStringLiteral("in:Mic")} << false
                                      << QStringLiteral("„Default Output Device“ steht für Geräte, die das "
                                                        "System nicht gemeldet hat.");
        QTest::newRow("two stand-ins") << QStringList{QStringLiteral("stub:0"), QStringLiteral("stub:1")} << false
                                       << QStringLiteral("„Default Output Device“ und „Default Input "
                                                         "Device“ stehen für Geräte, die das System nicht "
                                                         "gemeldet hat.");
    }
    void theNoticeInGerman()
    {
        QFETCH(QStringList, devices);
        QFETCH(bool, unreachable);
        QFETCH(QString, notice);
        QList<AudioDevice> list;
        for (const QString &spec : std::as_const(devices)) {
            // For "stub:1" this leaves "1", which picks the second placeholder, the input;
            // "stub:0" picks the output.
            const QString rest = spec.mid(spec.indexOf(u':') + 1);
            if (spec.startsWith(QLatin1String("stub")))
                list << AudioDevice::placeholders().at(rest.toInt());
            else
                list << device(rest,
                               spec.startsWith(QLatin1String("in")) ? AudioDeviceType::input : AudioDeviceType::output);
        }
        const auto state =
            DeviceListState::data(list, {}, {}, unreachable ? std::optional(QStringLiteral("refused")) : std::nullopt);
        DeviceSource::Capabilities source;
        source.reportsNone = true;
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/sonalyn_de.qm")));
        // Qt asks the translator installed last before the others, so German goes before the
        // English forms that initTestCase() installed.
        QCoreApplication::installTranslator(&german);
        // The text is translated while it is built, so German has to be in place for this call
        // alone. The result is kept and compared after the translator is out again.
        const QString said = HomeScreen::noticeFor(*state, source);
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(said, notice);
    }

    void anErrorOffersRetry()
    {
        // A holder over a store that is not open yet, which the root never makes.
        FakeDeviceSource source;
        source.devices = {device(QStringLiteral("Speakers"), AudioDeviceType::output)};
        LogService log([] { return QString(); });
        // Made but not opened: init() is called further down, so the first listing fails when it
        // asks for the stored names.
        StorageService storage(&UserDirs::documentsDir);
        DeviceMemory memory(storage, log);
        AudioDevicesNotifier devices(source, memory, log);
        SettingsNotifier settings(storage);
        devices.start();
        _page = std::make_unique<HomeScreen>(devices, memory, settings, log);
        _page->show();
        QTRY_COMPARE(_page->body(), HomeScreen::Body::error);
        QCOMPARE(_page->errorText(), QStringLiteral("The store is not open"));
        // The cause of the error is removed, but the page stays as it is until Retry is pressed.
        QVERIFY(QCoro::waitFor(storage.init()));
        QPushButton *retry = nullptr;
        // The button is found by its text, since the page offers no accessor for it here; the
        // check after the loop keeps a missing button from being clicked through a null pointer.
        for (QPushButton *b : _page->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Retry"))
                retry = b;
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
        // The page works on the local objects above, but its pointer is a member that outlives
        // them. It is released here, before they leave scope.
        _page.reset();
    }

    void anEmptyListSaysSo()
    {
        FakeDeviceSource *fake = nullptr;
        // The factory runs when showPage() starts the program, and fake is null until then. The
        // program owns the source; the pointer kept here is for changing its devices later.
        _f->options.deviceSource = [&fake](LogService &) {
            auto source = std::make_unique<FakeDeviceSource>();
            fake = source.get();
            return source;
        };
        showPage();
        // The fake source begins without devices, which the real report can't produce.
        QTRY_COMPARE(_page->body(), HomeScreen::Body::empty);
        QVERIFY(_page->cards().empty());
        fake->devices = {device(QStringLiteral("Speakers"), AudioDeviceType::output)};
        QCoro::waitFor(_f->root->devices().refresh());
        QCOMPARE(_page->body(), HomeScreen::Body::devices);
        // A kind without devices gets no section, so there is one title and no "Input Devices
        // (0)".
        QCOMPARE(_page->sectionTitles(), QStringList{QStringLiteral("Output Devices (1)")});
    }

    void renamesByEnterAndByButton()
    {
        showPage();
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        const QString id = card(0)->device().id();
        // The spaces around the name are typed on purpose: label, field and store must all end up
        // with "Desk" and nothing around it.
        QTest::keyClicks(card(0)->nameField(), QStringLiteral("  Desk  "));
        QTest::keyClick(card(0)->nameField(), Qt::Key_Return);
        QTRY_COMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("Desk"));
        QCOMPARE(card(0)->nameField()->text(), QStringLiteral("Desk"));
        QCOMPARE(card(0)->systemNameLabel()->text(), QStringLiteral("System: MacBook Pro Speakers"));
        QVERIFY(card(0)->systemNameLabel()->isVisibleTo(_page.get()));
        QVERIFY(card(0)->clearButton()->isVisibleTo(_page.get()));
        // Read back from the store under the id taken before the rename, which shows that the name
        // was saved and that the id did not change with it.
        QCOMPARE(*_f->storage().getAllCustomNames().value().find(id), QStringLiteral("Desk"));

        card(1)->nameField()->setText(QStringLiteral("Mic"));
        QTest::mouseClick(card(1)->renameButton(), Qt::LeftButton);
        QTRY_COMPARE(card(1)->displayNameLabel()->text(), QStringLiteral("Mic"));
        // Typed text in a card whose name did not change stays.
        card(1)->nameField()->setText(QStringLiteral("still typing"));
        card(0)->nameField()->setText(QStringLiteral("Desk 2"));
        QTest::keyClick(card(0)->nameField(), Qt::Key_Return);
        QTRY_COMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("Desk 2"));
        // The second rename of the first device brings a new list to both cards. A card may refill
        // its field just when its own name changed, or text that is being typed would be lost.
        QCOMPARE(card(1)->nameField()->text(), QStringLiteral("still typing"));
    }

    // A name the store can't take (a full disk, say) is told on the page,
    // with what was not saved; the card keeps the name it had.
    void aNameThatCantBeSavedIsTold()
    {
        showPage();
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        const QString names = _f->home.storeDir() + QStringLiteral("/devicenames.dolm");
        {
            // The limit is the present size of the names file, so the file can't grow by a single
            // byte. It has its own block, to be over before the results are checked.
            const FileSizeLimit full(rlim_t(QFileInfo(names).size()));
            card(0)->nameField()->setText(QStringLiteral("Desk"));
            QTest::keyClick(card(0)->nameField(), Qt::Key_Return);
            QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        }
        const QString told = _page->findChildren<MessageBar *>().last()->text();
        // The message must name the rejected text and the device; the system's reason follows the
        // colon and is left open.
        QVERIFY2(told.startsWith(QStringLiteral("The name \"Desk\" for MacBook Pro Speakers was not saved: ")),
                 qPrintable(told));
        QCOMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("MacBook Pro Speakers"));
        // The store must not hold the name in memory either, or it would seem saved until the next
        // start.
        QVERIFY(_f->storage().getAllCustomNames().value().isEmpty());
    }

    // Pasted into the field: a name the store keeps is one line of valid
    // text. The page says why; nothing is stored.
    void aNameThatIsNotOneLineIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("a tab") << QStringLiteral("Desk\tLeft") << "holds a control character (U+0009)";
        QTest::newRow("a terminal's escape")
            << QStringLiteral("\u001b[31mDesk") << "holds a control character (U+001B)";
        // A QString can hold half of a pair, but such text can't be written as valid UTF-8. U+D83C
        // is a first half, and nothing follows it.
        QTest::newRow("half a surrogate pair") << (QStringLiteral("Desk ") + QChar(0xd83c))
                                               << "is not valid text (half of a surrogate pair alone, U+D83C)";
    }
    void aNameThatIsNotOneLineIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        showPage();
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        // setText() brings the name in whole, as pasting does; a typed tab would move the focus
        // instead of entering the text.
        card(0)->nameField()->setText(name);
        QTest::mouseClick(card(0)->renameButton(), Qt::LeftButton);
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        QCOMPARE(_page->findChildren<MessageBar *>().last()->text(),
                 QStringLiteral("The name \"%1\" for MacBook Pro Speakers was not saved: the name %2").arg(name, why));
        QCOMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("MacBook Pro Speakers"));
        QVERIFY(_f->storage().getAllCustomNames().value().isEmpty());
    }

    void aBlankNameDoesNothing()
    {
        showPage();
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        // The log is measured before the click: an ignored name must not leave a line in it, be it
        // a success or an error.
        const qsizetype lines = _f->log().entries().size();
        card(0)->nameField()->setText(QStringLiteral("   "));
        QTest::mouseClick(card(0)->renameButton(), Qt::LeftButton);
        // There is no event to wait for when nothing happens, so a rename started by mistake gets
        // 50 ms to show itself.
        QTest::qWait(50);
        QCOMPARE(_f->log().entries().size(), lines);
        QVERIFY(_f->storage().getAllCustomNames().value().isEmpty());
    }

    void clearingEmptiesTheFieldAtOnce()
    {
        _f->start();
        // The name is stored before a page exists, under the id the listing will give the same
        // device, so the card starts out with it.
        QVERIFY(QCoro::waitFor(_f->storage().setCustomName(
            AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("MacBook Pro Speakers")),
            QStringLiteral("Desk"))));
        showPage();
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        QCOMPARE(card(0)->nameField()->text(), QStringLiteral("Desk"));
        QTest::mouseClick(card(0)->clearButton(), Qt::LeftButton);
        QCOMPARE(card(0)->nameField()->text(), QString()); // before the holder answers
        // The field is emptied by the card itself, while the label waits for the store's answer;
        // hence a plain comparison above and a waiting one here.
        QTRY_COMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("MacBook Pro Speakers"));
        QVERIFY(card(0)->systemNameLabel()->isHidden());
        QVERIFY(card(0)->clearButton()->isHidden());
        QVERIFY(_f->storage().getAllCustomNames().value().isEmpty());
    }

    void aNarrowCardPutsTheButtonUnderTheField()
    {
        showPage(900);
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        QVERIFY(card(0)->editAreaIsWide());
        card(0)->nameField()->setText(QStringLiteral("typed"));
        // The page is 900 wide at first and shrinks to 380, which lies on the other side of the
        // width where the card changes its layout.
        _page->resize(380, 700);
        QTRY_VERIFY(!card(0)->editAreaIsWide());
        // The same field has to be moved into the new layout. A field made anew would have lost
        // what was typed.
        QCOMPARE(card(0)->nameField()->text(), QStringLiteral("typed"));
        QTRY_VERIFY(card(0)->renameButton()->geometry().top() > card(0)->nameField()->geometry().bottom());
    }

    void namesFromOutsideAreShownAsTheyAre()
    {
        // The report lists one output and no input, so a single card is expected. Its name looks
        // like HTML, which a device is free to call itself.
        _f->profiler.setReport(StandInProfiler::outputs({QStringLiteral("<b>Bose</b>")}));
        showPage();
        QTRY_COMPARE(_page->cards().size(), size_t(1));
        // The format is what counts here: a QLabel left to detect it would draw the name in bold
        // without the tags, while text() would return the same string in both cases.
        QCOMPARE(card(0)->displayNameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card(0)->displayNameLabel()->text(), QStringLiteral("<b>Bose</b>"));
        QCOMPARE(card(0)->idLabel()->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TstHomeScreen)
#include "tst_HomeScreen.moc"
