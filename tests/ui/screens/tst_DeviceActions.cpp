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

using namespace std::chrono_literals;

class TstDeviceActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<ShellFixture> _f;
    HomeScreen *_page = nullptr;

    // Outputs Speakers (the default) and Headset, inputs Tone (a sine) and
    // Silence (nothing); the program started on them, its window shown.
    void startOnServer()
    {
        const QString failure = _server->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        QVERIFY(_server->loadSineSource(QStringLiteral("sonalyn_test_tone")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_silence"), QStringLiteral("Silence")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        QVERIFY(_server->setDefaultSource(QStringLiteral("sonalyn_test_silence")));
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(1000, 1400);
        _page = qobject_cast<HomeScreen *>(_f->root->shell()->currentPage());
        QVERIFY(_page);
        QTRY_VERIFY(_page->body() == HomeScreen::Body::devices && card(QStringLiteral("Silence")));
    }

    DeviceCard *card(const QString &name) const
    {
        for (DeviceCard *c : _page->cards())
            if (c->device().systemName() == name)
                return c;
        return nullptr;
    }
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
        _page = nullptr;
        _f.reset();
        _server.reset();
    }

    void theCardsOfferWhatTheServerCan()
    {
        startOnServer();
        DeviceCard *speakers = card(QStringLiteral("Speakers")), *headset = card(QStringLiteral("Headset"));
        DeviceCard *tone = card(QStringLiteral("Tone")), *silence = card(QStringLiteral("Silence"));
        // The server's defaults carry the badge and need no button.
        QVERIFY(speakers->defaultBadge()->isVisible() && !speakers->makeDefaultButton()->isVisible());
        QVERIFY(silence->defaultBadge()->isVisible() && !silence->makeDefaultButton()->isVisible());
        QVERIFY(!headset->defaultBadge()->isVisible() && headset->makeDefaultButton()->isVisible());
        QVERIFY(tone->makeDefaultButton()->isVisible());
        // Outputs play a sound, inputs show a level; nothing runs until asked.
        for (DeviceCard *output : {speakers, headset})
            QVERIFY(output->testSoundButton()->isVisible() && !output->showLevelButton()->isVisible());
        for (DeviceCard *input : {tone, silence}) {
            QVERIFY(input->showLevelButton()->isVisible() && !input->testSoundButton()->isVisible());
            QVERIFY(!input->showLevelButton()->isChecked() && !input->levelBar()->isVisible());
        }
        QCOMPARE(_server->captureStreams(), 1); // the tone's own remap only
        // Screen readers hear each control's name and whose it is.
        auto heard = [](QWidget *w) -> QString {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            return a->text(QAccessible::Name) + QLatin1Char('|') + a->text(QAccessible::Description);
        };
        QCOMPARE(heard(headset->makeDefaultButton()), QStringLiteral("Make Default|Headset"));
        QCOMPARE(heard(headset->testSoundButton()), QStringLiteral("Play Test Sound|Headset"));
        QCOMPARE(heard(tone->showLevelButton()), QStringLiteral("Show Level|Tone"));
        QCOMPARE(heard(tone->levelBar()), QStringLiteral("Input level|Tone"));
        QVERIFY(QAccessible::queryAccessibleInterface(tone->showLevelButton())->state().checkable);
        // The About page says where these devices come from.
        _f->root->shell()->select(2);
        QStringList about;
        for (QLabel *label : _f->root->shell()->currentPage()->findChildren<QLabel *>())
            about << label->text();
        QVERIFY2(about.join(u'|').contains(QStringLiteral("sound server")), qPrintable(about.join(u'|')));
    }

    void makeDefaultByMouseAndByKeys()
    {
        startOnServer();
        QTest::mouseClick(card(QStringLiteral("Headset"))->makeDefaultButton(), Qt::LeftButton);
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_COMPARE(defaultName(AudioDeviceType::output), QStringLiteral("Headset"));
        QVERIFY(card(QStringLiteral("Speakers"))->makeDefaultButton()->isVisible());
        QVERIFY(_f->messages(QStringLiteral("AudioDevicesNotifier"))
                    .contains(QStringLiteral("Made ") + card(QStringLiteral("Headset"))->device().id() +
                              QStringLiteral(" the default")));

        QPushButton *back = card(QStringLiteral("Tone"))->makeDefaultButton();
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Space);
        QTRY_COMPARE(_server->defaultSource(), QStringLiteral("sonalyn_test_tone"));
        QTRY_COMPARE(defaultName(AudioDeviceType::input), QStringLiteral("Tone"));
        // PulseAudio reports both changes: the watching connection is kept.
        // (PipeWire's server may miss one, and then it is rightly replaced.)
        if (PrivateSoundServer::kindOfThisRun() == PrivateSoundServer::Kind::pulseaudio) {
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
        QPointer<DeviceCard> headset = card(QStringLiteral("Headset"));
        headset->nameField()->setText(QStringLiteral("half-typed"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_headset")));
        QTRY_COMPARE_WITH_TIMEOUT(defaultName(AudioDeviceType::output), QStringLiteral("Headset"), 1000);
        QVERIFY(headset && headset->nameField()->text() == QStringLiteral("half-typed"));
    }

    void aFailedMakeDefaultSaysWhy()
    {
        startOnServer();
        _server->stop();
        QTest::mouseClick(card(QStringLiteral("Headset"))->makeDefaultButton(), Qt::LeftButton);
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        const QString text = _page->findChildren<MessageBar *>().first()->text();
        QVERIFY2(text.startsWith(QStringLiteral("Could not make Headset the default: ")) &&
                     text.size() > QStringLiteral("Could not make Headset the default: ").size(),
                 qPrintable(text));
        QVERIFY(
            _f->messages(QStringLiteral("AudioDevicesNotifier")).last().startsWith(QStringLiteral("Could not make ")));
        QCOMPARE(_f->log().entries().last().level(), LogLevel::error);
    }

    // "Copy Switch Command" gives a command a shell runs as it stands: it
    // reaches this running copy, which makes that device the default.
    void theCopiedCommandSwitchesToTheDevice()
    {
        startOnServer();
        const QString name = QStringLiteral("Kopfh\u00f6rer \"Studio\" $1");
        const QString id = card(QStringLiteral("Headset"))->device().id();
        QVERIFY(QCoro::waitFor(_f->root->memory().renameDevice(id, name)));
        QTRY_COMPARE(card(QStringLiteral("Headset"))->device().displayName(), name);
        QPushButton *copy = card(QStringLiteral("Headset"))->copyCommandButton();
        QVERIFY(copy->isVisible());
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(copy);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Copy Switch Command"));
        QCOMPARE(button->text(QAccessible::Description), name);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        const QString command = QGuiApplication::clipboard()->text();
        QCOMPARE(command, QStringLiteral("sonalyn default 'Kopfh\u00f6rer \"Studio\" $1'"));
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());

        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(QStringLiteral(SONALYN_BINARY)).path() + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), _f->home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _server->runtimeDir());
        shell.setProcessEnvironment(env);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        // This process is the running copy: its loop must run to answer.
        QTRY_COMPARE_WITH_TIMEOUT(shell.state(), QProcess::NotRunning, 20000);
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_COMPARE(defaultName(AudioDeviceType::output), name);
        QVERIFY(_f->tray.messages.contains(QStringLiteral("Sonalyn: Output: ") + name));
    }

    void theTestSoundPlaysOnItsOutput()
    {
        startOnServer();
        PrivateSoundServer::Recording headset(*_server, QStringLiteral("sonalyn_test_headset.monitor"));
        PrivateSoundServer::Recording speakers(*_server, QStringLiteral("sonalyn_test_speakers.monitor"));
        QTest::qWait(200);
        QPushButton *play = card(QStringLiteral("Headset"))->testSoundButton();
        play->setFocus(Qt::TabFocusReason);
        QTest::keyClick(play, Qt::Key_Return);
        QTRY_VERIFY(headset.peak() > 0.1);
        QTest::qWait(500);
        QVERIFY(speakers.peak() < 0.01);
        QVERIFY(_page->findChildren<MessageBar *>().isEmpty());
    }

    // On only when asked; off by the toggle, by leaving, by hiding, or after
    // its time; no capture stream outlives it.
    void theMeterRunsOnlyWhileAsked()
    {
        startOnServer();
        const int others = _server->captureStreams();
        DeviceCard *tone = card(QStringLiteral("Tone")), *silence = card(QStringLiteral("Silence"));
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        QTRY_VERIFY(tone->levelBar()->level() > 0.05);
        QVERIFY(tone->showLevelButton()->isChecked() && tone->levelBar()->isVisible());
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tone->levelBar());
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QVERIFY(bar->valueInterface()->currentValue().toDouble() > 0.05);
        QCOMPARE(bar->valueInterface()->maximumValue().toDouble(), 1.0);
        // By keys, the silent input: near zero.
        silence->showLevelButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(silence->showLevelButton(), Qt::Key_Space);
        QTRY_VERIFY(silence->levelBar()->isVisible());
        QTest::qWait(300);
        QVERIFY(silence->levelBar()->level() < 0.01);
        QCOMPARE(_server->captureStreams(), others + 2);

        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton); // off
        QVERIFY(!tone->showLevelButton()->isChecked() && !tone->levelBar()->isVisible());
        QTRY_COMPARE(_server->captureStreams(), others + 1);
        _f->window.hide(); // to the tray, say
        QVERIFY(_page->meteredDevices().isEmpty());
        QTRY_COMPARE(_server->captureStreams(), others);
        _f->window.show();
        QVERIFY(!silence->showLevelButton()->isChecked());

        // By itself it ends after its time.
        _page->setMeterTimeLimit(300ms);
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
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
    // off, and the list falls back to the placeholders.
    void theServerGoingAwayEndsTheMeter()
    {
        startOnServer();
        DeviceCard *tone = card(QStringLiteral("Tone"));
        QTest::mouseClick(tone->showLevelButton(), Qt::LeftButton);
        QTRY_VERIFY(tone->levelBar()->level() > 0.05);
        _server->stop();
        QTRY_VERIFY(!_page->findChildren<MessageBar *>().isEmpty());
        QVERIFY(_page->findChildren<MessageBar *>().first()->text().startsWith(
            QStringLiteral("The level of Tone stopped: ")));
        QVERIFY(_page->meteredDevices().isEmpty());
        _f->root->devices().refresh();
        QTRY_VERIFY(_page->body() == HomeScreen::Body::devices && _page->cards().size() == 2);
        QCOMPARE(_page->cards()[0]->device().detectionMethod(), QStringLiteral("stub"));
        QVERIFY(!_page->cards()[0]->makeDefaultButton()->isVisible());
    }

    // The tray lists the devices by the names the user gave them, the
    // defaults ticked, and follows renames and default changes.
    void theTrayQuickSwitch()
    {
        startOnServer();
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
        QCOMPARE(_f->tray.lines(), expected(QStringLiteral("Desk Cans"), false));

        _f->tray.choose(QStringLiteral("Desk Cans"));
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_COMPARE(_f->tray.lines(), expected(QStringLiteral("Desk Cans"), true));
        QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\nDesk Cans"));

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
        QTRY_VERIFY(!_f->tray.lines().join(u'|').contains(QStringLiteral("Speakers")));
        QVERIFY(_f->tray.lines().contains(QStringLiteral("[ ] Headset")));
        QCOMPARE(_f->tray.toolTip, QStringLiteral("Sonalyn\nSpeakers"));
        QVERIFY(QCoro::waitFor(_f->root->memory().setHidden(speakers, false)));
        QTRY_VERIFY(_f->tray.lines().contains(QStringLiteral("[x] Speakers")));
    }
};

QTEST_MAIN(TstDeviceActions)
#include "tst_DeviceActions.moc"
