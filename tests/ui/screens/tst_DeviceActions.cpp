// The device controls the Linux sound server allows (default, test sound,
// level meter) and the tray's quick switch, against a real PulseAudio server
// of the test's own, driven by mouse and by keys.
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/LevelBar.h"
#include "ui/widgets/MessageBar.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

// Tests get a fresh server object and fixture from init() but start them themselves, since two
// tests need another beginning: one wants twin outputs and no inputs, one wants no server at
// first. An action is checked from both ends, by what the widgets and the tray show and by what
// the server answers through defaultSink(), captureStreams() or a recording. Changes reach the
// page through the server and the event loop, so they are awaited with the QTRY_ macros; a plain
// QVERIFY or QCOMPARE marks what must already hold at that point.
class TstDeviceActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<ShellFixture> _f;
    // Borrowed from the shell of _f and taken once, right after the start. It does not follow a
    // later select(), so it still means the home page when the shell shows another one.
    HomeScreen *_page = nullptr;

    // Outputs Speakers (the default) and Headset, inputs Tone (a sine) and
    // Silence (nothing); the program started on them, its window shown.
    void startOnServer()
    {
        // start() answers with the reason of a failure as text; an empty string means the server
        // is up.
        const QString failure = _server->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The first name is the server's own, which defaultSink() returns and which a monitor name
        // is built from. The second is the description, which the card shows and card() looks for.
        // A negative result means the load failed.
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        // The sine source takes no description, yet its card is found as "Tone". It also brings an
        // output called "Tone bus", which theTrayQuickSwitch() expects in the menu, and a capture
        // stream of its own, which counts in captureStreams().
        QVERIFY(_server->loadSineSource(QStringLiteral("sonalyn_test_tone")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_silence"), QStringLiteral("Silence")) >= 0);
        // The defaults are set before the program starts, so its first listing already has them.
        // Headset and Tone are left as the devices a test can make the default and see a change.
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        QVERIFY(_server->setDefaultSource(QStringLiteral("sonalyn_test_silence")));
        // The source is chosen before showShell(), because the program is started with the options
        // as they stand at that moment.
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(1000, 1400);
        _page = qobject_cast<HomeScreen *>(_f->root->shell()->currentPage());
        QVERIFY(_page);
        // The tests use what card() returns without checking for null, so the start is finished
        // when the page has its cards, the one for Silence included.
        QTRY_VERIFY(_page->body() == HomeScreen::Body::devices && card(QStringLiteral("Silence")));
    }

    // Looks by the system's name, not the shown one, so a card is still found after the user
    // renames its device: theCopiedCommandSwitchesToTheDevice() asks for "Headset" while the card
    // shows another name. Gives null when no card matches.
    DeviceCard *card(const QString &name) const
    {
        for (DeviceCard *c : _page->cards())
            if (c->device().systemName() == name)
                return c;
        return nullptr;
    }
    // Gives the shown name of the first default card of this type, so a custom name comes back
    // once a device is renamed. With no such card the result is empty, which lets a QTRY_COMPARE
    // go on waiting while the list is between two states.
    QString defaultName(AudioDeviceType type) const
    {
        for (DeviceCard *c : _page->cards())
            if (c->device().type() == type && c->device().isDefault())
                return c->device().displayName();
        return {};
    }

private slots:
    void init()
    {
        _server = std::make_unique<PrivateSoundServer>();
        _f = std::make_unique<ShellFixture>();
    }
    void cleanup()
    {
        // The borrowed pointer goes first, then the program, then the server. In this order the
        // program shuts down while its server object still exists, and does not meet a lost
        // connection on the way out.
        _page = nullptr;
        _f.reset();
        _server.reset();
    }

    void theCardsOfferWhatTheServerCan()
    {
        startOnServer();
        DeviceCard *speakers = card(QStringLiteral("Speakers")), *headset = card(QStringLiteral("Headset"));
        DeviceCard *tone = card(QStringLiteral("Tone")), *silence = card(QStringLiteral("Silence"));
        // The server's defaults carry the badge; their button stays, done.
        for (DeviceCard *isDefault : {speakers, silence})
            QVERIFY(isDefault->defaultBadge()->isVisible() && isDefault->makeDefaultButton()->isVisible() &&
                    !isDefault->makeDefaultButton()->isEnabled());
        QVERIFY(!headset->defaultBadge()->isVisible() && headset->makeDefaultButton()->isVisible());
        QVERIFY(tone->makeDefaultButton()->isVisible());
        // Outputs play a sound, inputs show a level; nothing runs until asked.
        for (DeviceCard *output : {speakers, headset})
            QVERIFY(output->testSoundButton()->isVisible() && !output->showLevelButton()->isVisible());
        for (DeviceCard *input : {tone, silence}) {
            QVERIFY(input->showLevelButton()->isVisible() && !input->testSoundButton()->isVisible());
            QVERIFY(!input->showLevelButton()->isChecked() && !input->levelBar()->isVisible());
        }
        // The expected count shows that the program opens no capture stream by itself: a meter
        // started along with the cards would make it 2.
        QCOMPARE(_server->captureStreams(), 1); // the tone's own remap only
        // Screen readers hear each control's name and whose it is.
        auto heard = [](QWidget *w) -> QString {
            // Name and description are joined into one text so that a single comparison covers
            // both. The description tells apart buttons that share a name, as "Make Default" does
            // on several cards.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            return a->text(QAccessible::Name) + QLatin1Char('|') + a->text(QAccessible::Description);
        };
        QCOMPARE(heard(headset->makeDefaultButton()), QStringLiteral("Make Default|Headset"));
        QCOMPARE(heard(headset->testSoundButton()), QStringLiteral("Play Test Sound|Headset"));
        QCOMPARE(heard(tone->showLevelButton()), QStringLiteral("Show Level|Tone"));
        QCOMPARE(heard(tone->levelBar()), QStringLiteral("Input level|Tone"));
        // The checkable state is what lets a screen reader present Show Level as a toggle rather
        // than as a plain button.
        QVERIFY(QAccessible::queryAccessibleInterface(tone->showLevelButton())->state().checkable);
        // The About page says where these devices come from.
        _f->root->shell()->select(2);
        QStringList about;
        // The texts of the page's labels are gathered and joined, so the check does not depend on
        // which label holds the words, and a failure prints them together.
        for (QLabel *label : _f->root->shell()->currentPage()->findChildren<QLabel *>())
            about << label->text();
        QVERIFY2(about.join(u'|').contains(QStringLiteral("sound server")), qPrintable(about.join(u'|')));
    }

    void makeDefaultByMouseAndByKeys()
    {
        startOnServer();
        QTest::mouseClick(card(QStringLiteral("Headset"))->makeDefaultButton(), Qt::LeftButton);
        // The server is asked first, then the card. The badge alone would not prove that the
        // server took the change, and the server alone would not prove that the page heard of it.
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_COMPARE(defaultName(AudioDeviceType::output), QStringLiteral("Headset"));
        QVERIFY(card(QStringLiteral("Speakers"))->makeDefaultButton()->isVisible());
        // The log line names the device by its id rather than by its shown name, so the expected
        // text is built from the card's device.
        QVERIFY(_f->messages(QStringLiteral("AudioDevicesNotifier"))
                    .contains(QStringLiteral("Made ") + card(QStringLiteral("Headset"))->device().id() +
                              QStringLiteral(" the default")));

        QPushButton *back = card(QStringLiteral("Tone"))->makeDefaultButton();
        // Space presses the button that has the focus, so the focus is set first, with the reason
        // a Tab key would give.
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Space);
        QTRY_COMPARE(_server->defaultSource(), QStringLiteral("sonalyn_test_tone"));
        QTRY_COMPARE(defaultName(AudioDeviceType::input), QStringLiteral("Tone"));
        // PulseAudio reports both changes: the watching connection is kept.
        // (PipeWire's server may miss one, and then it is rightly replaced.)
        if (PrivateSoundServer::kindOfThisRun() == PrivateSoundServer::Kind::pulseaudio) {
            // To show that a complaint is absent, the test has to outlast the time after which it
            // would be logged. It waits the watch's own echo time and half a second more, then
            // searches the log.
            QTest::qWait(int(SoundServerWatch::DefaultEchoWait.count()) + 500);
            QVERIFY(!_f->messages(QLatin1String(DeviceSource::LogSource))
                         .join(u'\n')
                         .contains(QStringLiteral("did not report a default change")));
        }
    }

    // Changed elsewhere, the badge moves within a second, by the server's
    // event; the cards stay (no loading state), and so does typed text.
    void aDefaultChangedElsewhereMovesTheBadge()
    {
        startOnServer();
        // A QPointer turns null when its object is destroyed. The last check of this test
        // therefore proves that the same card survived the change, not that a new one with the
        // same text took its place.
        QPointer<DeviceCard> headset = card(QStringLiteral("Headset"));
        headset->nameField()->setText(QStringLiteral("half-typed"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_headset")));
        // The limit of 1000 ms replaces the longer default wait of QTRY_COMPARE, so a change found
        // late by some slower way fails here.
        QTRY_COMPARE_WITH_TIMEOUT(defaultName(AudioDeviceType::output), QStringLiteral("Headset"), 1000);
        QVERIFY(headset && headset->nameField()->text() == QStringLiteral("half-typed"));
    }

    void aFailedMakeDefaultSaysWhy()
    {
        startOnServer();
        // The click follows the stop at once, without waiting for the page to notice. The card is
        // still there, and the request meets a server that is gone.
        _server->stop();
        QTest::mouseClick(card(QStringLiteral("Headset"))->makeDefaultButton(), Qt::LeftButton);
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        const QString text = _page->findChildren<MessageBar *>().first()->text();
        // The length is compared as well, because the message must go on after the fixed words: a
        // text that ends at "the default: " gives no reason and fails.
        QVERIFY2(text.startsWith(QStringLiteral("Could not make Headset the default: ")) &&
                     text.size() > QStringLiteral("Could not make Headset the default: ").size(),
                 qPrintable(text));
        QVERIFY(
            _f->messages(QStringLiteral("AudioDevicesNotifier")).last().startsWith(QStringLiteral("Could not make ")));
        // The failure must also be the newest entry of the whole log, at error level, so nothing
        // else may be logged after it.
        QCOMPARE(_f->log().entries().last().level(), LogLevel::error);
    }

    // "Copy Switch Command" gives a command a shell runs as it stands: it
    // reaches this running copy, which makes that device the default.
    void theCopiedCommandSwitchesToTheDevice()
    {
        startOnServer();
        // The name is picked for what a shell would do to it: the double quotes would be taken
        // away, and $1 would be replaced. The umlaut checks that text beyond ASCII survives the
        // clipboard and the command line.
        const QString name = QStringLiteral("Kopfh\u00f6rer \"Studio\" $1");
        const QString id = card(QStringLiteral("Headset"))->device().id();
        QVERIFY(QCoro::waitFor(_f->root->memory().renameDevice(id, name)));
        // The rename is stored when renameDevice() has answered, but the card follows through the
        // event loop, so it is awaited before the button's description is compared.
        QTRY_COMPARE(card(QStringLiteral("Headset"))->device().displayName(), name);
        QPushButton *copy = card(QStringLiteral("Headset"))->copyCommandButton();
        QVERIFY(copy->isVisible());
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(copy);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Copy Switch Command"));
        QCOMPARE(button->text(QAccessible::Description), name);
        // The press goes through the accessibility interface, the way a screen reader triggers a
        // button, instead of a mouse event.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        const QString command = QGuiApplication::clipboard()->text();
        // Inside single quotes a POSIX shell changes nothing. In double quotes $1 would become
        // empty here, since sh -c gets no further arguments, and the name would no longer match.
        QCOMPARE(command, QStringLiteral("sonalyn default 'Kopfh\u00f6rer \"Studio\" $1'"));
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());

        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The command says just "sonalyn", so the directory of the built program comes first in
        // PATH; an installed copy in /usr/bin would otherwise be run.
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(QStringLiteral(SONALYN_BINARY)).path() + QStringLiteral(":/usr/bin:/bin"));
        // Home and runtime directory are those of this test, so the started command works with the
        // fixture's files and the private server rather than with the session of the user who runs
        // the tests.
        env.insert(QStringLiteral("HOME"), _f->home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _server->runtimeDir());
        shell.setProcessEnvironment(env);
        // The command is handed over as one argument to -c, so the quotes are taken apart by the
        // shell and not by QProcess.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        // This process is the running copy: its loop must run to answer.
        QTRY_COMPARE_WITH_TIMEOUT(shell.state(), QProcess::NotRunning, 20000);
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_COMPARE(defaultName(AudioDeviceType::output), name);
        // The switch is also announced by a tray message, which uses the custom name and not the
        // system's.
        QVERIFY(_f->tray.messages.contains(QStringLiteral("Sonalyn: Output: ") + name));
    }

    void theTestSoundPlaysOnItsOutput()
    {
        startOnServer();
        // A sink's monitor source carries what is played on that sink. Both outputs are recorded,
        // so the test can tell the right device from the wrong one, and both recordings are begun
        // before the button is pressed.
        PrivateSoundServer::Recording headset(*_server, QStringLiteral("sonalyn_test_headset.monitor"));
        PrivateSoundServer::Recording speakers(*_server, QStringLiteral("sonalyn_test_speakers.monitor"));
        // Gives the two recordings time to get going, so that the beginning of the sound is not
        // missed.
        QTest::qWait(200);
        QPushButton *play = card(QStringLiteral("Headset"))->testSoundButton();
        play->setFocus(Qt::TabFocusReason);
        QTest::keyClick(play, Qt::Key_Return);
        QTRY_VERIFY(headset.peak() > 0.1);
        // A sound on the wrong output might come a little later, so half a second passes before
        // Speakers is judged. Its peak must stay below 0.01, a tenth of what Headset had to
        // exceed.
        QTest::qWait(500);
        QVERIFY(speakers.peak() < 0.01);
        QVERIFY(_page->findChildren<MessageBar *>().isEmpty());
    }

    // While the chime plays the button says so, and waits: a sound on the
    // wrong device and no sound at all look different. Then it is back, with
    // the focus it had.
    void theTestSoundSaysItIsPlaying()
    {
        startOnServer();
        PrivateSoundServer::Recording headset(*_server, QStringLiteral("sonalyn_test_headset.monitor"));
        QPushButton *play = card(QStringLiteral("Headset"))->testSoundButton();
        // Name and state are put into one text, so "Playing…|disabled" checks in one step that the
        // button says so and can't be pressed again.
        const auto heard = [play]() -> QString {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(play);
            return a->text(QAccessible::Name) + (a->state().disabled ? QStringLiteral("|disabled") : QString());
        };
        QCOMPARE(heard(), QStringLiteral("Play Test Sound"));
        play->setFocus(Qt::TabFocusReason);
        QTest::keyClick(play, Qt::Key_Return);
        // Compared without waiting: the button has to change while the key press is handled,
        // before the server has had time to answer.
        QCOMPARE(heard(), QStringLiteral("Playing\u2026|disabled"));
        QCOMPARE(play->text(), QStringLiteral("Playing\u2026"));
        QTRY_VERIFY(headset.peak() > 0.1);
        // The wait of ten seconds leaves room for the chime to play to its end, which is what
        // brings the button back.
        QTRY_COMPARE_WITH_TIMEOUT(heard(), QStringLiteral("Play Test Sound"), 10000);
        // Qt takes the focus away from a widget that is disabled, so it has to be given back on
        // purpose. Otherwise a keyboard user would have to find the button again.
        QVERIFY(play->hasFocus());
        // Another output's button was never touched.
        QCOMPARE(card(QStringLiteral("Speakers"))->testSoundButton()->text(), QStringLiteral("Play Test Sound"));
    }

    // Show Level leaves a line in the log, as the other actions do.
    void showingALevelIsLogged()
    {
        startOnServer();
        DeviceCard *tone = card(QStringLiteral("Tone"));
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        QTRY_VERIFY(tone->levelBar()->isVisible());
        QVERIFY(_f->messages(QStringLiteral("AudioDevicesNotifier"))
                    .contains(QStringLiteral("Showing the level of ") + tone->device().id()));
        // Turns the meter off again, so the test does not end with a capture running.
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
    }

    // Two outputs described alike: each card and each tray entry carries the
    // detail that tells them apart (null sinks have only their node names).
    void twinsAreToldApartOnTheCardsAndInTheTray()
    {
        // startOnServer() is not used, since its four devices would get in the way: this test
        // needs two outputs with the same description and nothing else.
        QVERIFY(_server->start().isEmpty());
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_twin_a"), QStringLiteral("USB Audio Device")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_twin_b"), QStringLiteral("USB Audio Device")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_twin_a")));
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(1000, 900);
        _page = qobject_cast<HomeScreen *>(_f->root->shell()->currentPage());
        QVERIFY(_page);
        // The cards are taken by index here, because a search by the description they share would
        // stop at the first of them.
        QTRY_COMPARE(_page->cards().size(), size_t(2));
        const QStringList labels{QStringLiteral("USB Audio Device (sonalyn_test_twin_a)"),
                                 QStringLiteral("USB Audio Device (sonalyn_test_twin_b)")};
        for (int i = 0; i < 2; ++i) {
            DeviceCard *twin = _page->cards()[size_t(i)];
            QCOMPARE(twin->displayNameLabel()->text(), labels[i]);
            // The accessible name may go on after the label, so its beginning is compared and not
            // the whole.
            QVERIFY(QAccessible::queryAccessibleInterface(twin)->text(QAccessible::Name).startsWith(labels[i]));
        }
        // The first three lines are the heading and the two outputs; the rest of the menu is left
        // out. The tick belongs to the first twin, which was made the default above.
        QTRY_COMPARE(_f->tray.lines().mid(0, 3),
                     (QStringList{QStringLiteral("# Outputs"), QStringLiteral("[x] ") + labels[0],
                                  QStringLiteral("[ ] ") + labels[1]}));
        QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\n") + labels[0]);
        // Renamed apart, they are twins no more.
        QVERIFY(
            QCoro::waitFor(_f->root->memory().renameDevice(_page->cards()[1]->device().id(), QStringLiteral("Desk"))));
        // The card that was not renamed changes as well. The detail depends on the whole list and
        // not on one device, so a rename must relabel the others too.
        QTRY_COMPARE(_page->cards()[0]->displayNameLabel()->text(), QStringLiteral("USB Audio Device"));
        QTRY_VERIFY(_f->tray.lines().contains(QStringLiteral("[x] USB Audio Device")));
    }

    // With no server, or one without devices, the page and the tray say
    // which, no card stands in, and the devices come as soon as the server
    // has them.
    void saysWhetherTheServerIsThereAndFollowsIt()
    {
        // The private server exists but has not been started, so the program comes up with nothing
        // to connect to.
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(1000, 900);
        _page = qobject_cast<HomeScreen *>(_f->root->shell()->currentPage());
        QVERIFY(_page);
        struct Step
        {
            const char *what;
            // Brings about the step's situation and says whether that worked; the first step has
            // nothing to do and returns true.
            std::function<bool()> make;
            QString notice; // how it begins
            QString trayLine;
            qsizetype cards;
        };
        // The order matters: a step adds to what the steps before it left on the server, so the
        // expected cards go 0, 0, 1, 2 while the same page and program keep running.
        const QList<Step> steps{
            {"no server at all", [] { return true; },
             QStringLiteral("Sonalyn can't reach the sound server (PulseAudio or PipeWire)."),
             QStringLiteral("# Can't reach the sound server (PulseAudio or PipeWire)"), 0},
            {"a server without devices", [this] { return _server->start().isEmpty(); },
             QStringLiteral("The sound server reports no output or input devices."),
             QStringLiteral("# The sound server reports no devices"), 0},
            {"an output plugged in",
             [this] {
                 // A PulseAudio sink comes with a monitor source. The single card and the notice
                 // about missing inputs show that this monitor is not listed as an input.
                 return _server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0;
             },
             QStringLiteral("The sound server reports no input devices."), QStringLiteral("# Outputs"), 1},
            {"an input too",
             [this] { return _server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic")) >= 0; },
             QString(), QStringLiteral("# Inputs"), 2},
        };
        for (const Step &step : steps) {
            QVERIFY2(step.make(), step.what);
            // Any text starts with an empty one, so for the last step startsWith() would pass
            // whatever the page says. Comparing the two isEmpty() results closes that gap: where
            // no notice is expected, there must be none.
            QTRY_VERIFY2_WITH_TIMEOUT(_page->noticeText().startsWith(step.notice) &&
                                          (step.notice.isEmpty() == _page->noticeText().isEmpty()) &&
                                          qsizetype(_page->cards().size()) == step.cards,
                                      qPrintable(QStringLiteral("%1: \"%2\", %3 cards")
                                                     .arg(QLatin1String(step.what), _page->noticeText())
                                                     .arg(_page->cards().size())),
                                      10000);
            QTRY_VERIFY2(_f->tray.lines().contains(step.trayLine), qPrintable(_f->tray.lines().join(u'|')));
            for (DeviceCard *c : _page->cards())
                QVERIFY(!c->device().isPlaceholder());
            // With no devices the tooltip repeats the tray's line without its heading mark: mid(2)
            // turns "# The sound server reports no devices" into "The sound server reports no
            // devices".
            if (step.cards == 0) {
                QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\n") + step.trayLine.mid(2));
                QCOMPARE(_page->body(), HomeScreen::Body::empty);
            }
        }
    }

    // On only when asked; off by the toggle, by leaving, by hiding, or after
    // its time; no capture stream outlives it.
    void theMeterRunsOnlyWhileAsked()
    {
        startOnServer();
        // Streams that are open before a meter starts, such as the one behind Tone. The counts
        // below are relative to this number, so they stay right if the server holds more of its
        // own.
        const int others = _server->captureStreams();
        DeviceCard *tone = card(QStringLiteral("Tone")), *silence = card(QStringLiteral("Silence"));
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        QTRY_VERIFY(tone->levelBar()->level() > 0.05);
        QVERIFY(tone->showLevelButton()->isChecked() && tone->levelBar()->isVisible());
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tone->levelBar());
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        // The value offered to screen readers must follow the drawn level on the same scale, where
        // 1.0 is full.
        QVERIFY(bar->valueInterface()->currentValue().toDouble() > 0.05);
        QCOMPARE(bar->valueInterface()->maximumValue().toDouble(), 1.0);
        // By keys, the silent input: near zero.
        silence->showLevelButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(silence->showLevelButton(), Qt::Key_Space);
        QTRY_VERIFY(silence->levelBar()->isVisible());
        // A level that is going to rise gets 300 ms to do so before near zero is accepted.
        QTest::qWait(300);
        QVERIFY(silence->levelBar()->level() < 0.01);
        // Two meters at once hold two streams, one per device: starting the second did not end the
        // first.
        QCOMPARE(_server->captureStreams(), others + 2);

        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton); // off
        // The card changes at once, while the stream's end has to reach the server and is
        // therefore awaited in the next line.
        QVERIFY(!tone->showLevelButton()->isChecked() && !tone->levelBar()->isVisible());
        QTRY_COMPARE(_server->captureStreams(), others + 1);
        _f->window.hide(); // to the tray, say
        // Silence was still being metered. Hiding the window must empty the list right away, and
        // showing it again below must not switch the meter back on.
        QVERIFY(_page->meteredDevices().isEmpty());
        QTRY_COMPARE(_server->captureStreams(), others);
        _f->window.show();
        QVERIFY(!silence->showLevelButton()->isChecked());

        // By itself it ends after its time.
        _page->setMeterTimeLimit(300ms);
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        // The first wait sees the stream appear and the second sees it go. Without the first, the
        // second could pass before the meter had started at all.
        QTRY_COMPARE(_server->captureStreams(), others + 1);
        QTRY_COMPARE(_server->captureStreams(), others);
        QVERIFY(!tone->showLevelButton()->isChecked());

        // Leaving the page ends it too.
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        QTRY_COMPARE(_server->captureStreams(), others + 1);
        _f->root->shell()->select(3);
        QTRY_COMPARE(_server->captureStreams(), others);
    }

    // The server going away while a meter runs: a clear message, the toggle
    // off, and no card left: the page says the server can't be reached.
    void theServerGoingAwayEndsTheMeter()
    {
        startOnServer();
        DeviceCard *tone = card(QStringLiteral("Tone"));
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        QTRY_VERIFY(tone->levelBar()->level() > 0.05);
        _server->stop();
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        // The message names the device and ends in a colon; the reason behind it comes from
        // elsewhere and is left open.
        QVERIFY(_page->findChildren<MessageBar *>().first()->text().startsWith(
            QStringLiteral("The level of Tone stopped: ")));
        QVERIFY(_page->meteredDevices().isEmpty());
        // Asks for a new listing with the server gone, after which the page must drop the cards it
        // still has.
        _f->root->devices().refresh();
        QTRY_VERIFY(_page->body() == HomeScreen::Body::empty && _page->cards().empty());
        QVERIFY(_page->noticeText().startsWith(QStringLiteral("Sonalyn can't reach the sound server")));
    }

    // The tray lists the devices by the names the user gave them, the
    // defaults ticked, and follows renames and default changes.
    void theTrayQuickSwitch()
    {
        startOnServer();
        // Builds the complete menu, so order, headings and separators are compared along with the
        // names. For example, expected("Desk Cans", true) has "[ ] Speakers" followed by "[x] Desk
        // Cans".
        const auto expected = [](const QString &output, bool headsetDefault) {
            return QStringList{QStringLiteral("# Outputs"),
                               headsetDefault ? QStringLiteral("[ ] Speakers") : QStringLiteral("[x] Speakers"),
                               (headsetDefault ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + output,
                               QStringLiteral("[ ] Tone bus"),
                               QStringLiteral("# Inputs"),
                               QStringLiteral("[ ] Tone"),
                               QStringLiteral("[x] Silence"),
                               QStringLiteral("---"),
                               QStringLiteral("Show Sonalyn"),
                               QStringLiteral("---"),
                               QStringLiteral("Quit")};
        };
        QTRY_COMPARE(_f->tray.lines(), expected(QStringLiteral("Headset"), false));
        QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\nSpeakers"));

        const QString headset = card(QStringLiteral("Headset"))->device().id();
        QVERIFY(QCoro::waitFor(_f->root->memory().renameDevice(headset, QStringLiteral("Desk Cans"))));
        // No waiting here: by the time renameDevice() has answered, the tray must already show the
        // new name.
        QCOMPARE(_f->tray.lines(), expected(QStringLiteral("Desk Cans"), false));

        _f->tray.choose(QStringLiteral("Desk Cans"));
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_COMPARE(_f->tray.lines(), expected(QStringLiteral("Desk Cans"), true));
        QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\nDesk Cans"));

        // The last change is made on the server itself, not through the tray, and the tick has to
        // move back all the same.
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        QTRY_COMPARE(_f->tray.lines(), expected(QStringLiteral("Desk Cans"), false));
    }

    // A hidden device leaves the tray's menu, but the tooltip still says
    // where the sound goes.
    void aHiddenDeviceLeavesTheTrayButNotTheTruth()
    {
        startOnServer();
        QTRY_VERIFY(_f->tray.lines().contains(QStringLiteral("[x] Speakers")));
        const QString speakers = card(QStringLiteral("Speakers"))->device().id();
        QVERIFY(QCoro::waitFor(_f->root->memory().setHidden(speakers, true)));
        // The lines are joined before the search, so the name must be gone in whatever form,
        // ticked or not.
        QTRY_VERIFY(!_f->tray.lines().join(u'|').contains(QStringLiteral("Speakers")));
        QVERIFY(_f->tray.lines().contains(QStringLiteral("[ ] Headset")));
        // Hiding does not change the default: Headset stays unticked, and the tooltip still names
        // Speakers.
        QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\nSpeakers"));
        QVERIFY(QCoro::waitFor(_f->root->memory().setHidden(speakers, false)));
        QTRY_VERIFY(_f->tray.lines().contains(QStringLiteral("[x] Speakers")));
    }
};

QTEST_MAIN(TstDeviceActions)
#include "tst_DeviceActions.moc"
