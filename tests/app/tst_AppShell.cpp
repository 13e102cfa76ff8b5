#include "app/AppShell.h"
#include "app/HiddenMemoryReclaimer.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/SettingsNotifier.h"
#include "support/LocalHttpServer.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/LogScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/NavigationBar.h"
#include "ui/widgets/OverlayDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace std::chrono_literals;

class TstAppShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> _f;
    AppShell *_shell = nullptr;

    // The program started, its window shown `width` wide.
    void makeShell(int width = 1000) { _shell = &_f->showShell(width); }

    HomeScreen *home() { return qobject_cast<HomeScreen *>(_shell->currentPage()); }

private slots:
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        _shell = nullptr;
        _f.reset();
    }

    void startsOnTheDevicesPageAndNavigates()
    {
        makeShell();
        QCOMPARE(_shell->selectedIndex(), 0);
        QVERIFY(home());
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        home()->cards()[0]->nameField()->setText(QStringLiteral("half-typed"));

        QTest::mouseClick(_shell->navigation()->button(3), Qt::LeftButton);
        QCOMPARE(_shell->selectedIndex(), 3);
        QVERIFY(qobject_cast<LogScreen *>(_shell->currentPage()));
        QTest::mouseClick(_shell->navigation()->button(0), Qt::LeftButton);
        QVERIFY(home());
        // The page was made anew and its unsubmitted text is gone.
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        QCOMPARE(home()->cards()[0]->nameField()->text(), QString());
    }

    // At 840 and wider, the rail; narrower, the bottom bar. Crossing the
    // line keeps the page index and remakes the page.
    void railOrBottomBar_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("wide to narrow") << 1000 << 800;
        QTest::newRow("narrow to exactly 840") << 800 << 840;
        QTest::newRow("840 to 839") << 840 << 839;
    }
    void railOrBottomBar()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        makeShell(from);
        QCOMPARE(_shell->usesRail(), from >= 840);
        QCOMPARE(_shell->navigation()->mode(),
                 from >= 840 ? NavigationBar::Mode::rail : NavigationBar::Mode::bottomBar);
        _shell->select(2);
        QPointer<QWidget> page = _shell->currentPage();
        _f->window.resize(to, 700);
        QCOMPARE(_shell->usesRail(), to >= 840);
        QCOMPARE(_shell->selectedIndex(), 2);
        QTRY_VERIFY(!page); // remade
        QVERIFY(_shell->currentPage());
        // A change within one side keeps the page.
        page = _shell->currentPage();
        _f->window.resize(to >= 840 ? to + 100 : to - 100, 700);
        QVERIFY(page);
    }

    // The line between the rail and the page runs the window's full height.
    void theRailDividerIsTheWindowsHeight()
    {
        makeShell(1000);
        auto *divider = _shell->findChild<QFrame *>(QStringLiteral("railDivider"));
        QVERIFY(divider);
        QCOMPARE(divider->width(), 1);
        QCOMPARE(divider->height(), _shell->height());
    }

    // The window's text scale stops at what opens over it: the theme list and
    // a name field's context menu keep the system's size.
    void popupsKeepTheSystemsTextSize()
    {
        seedSettings(_f->home, {{QStringLiteral("uiScale"), 2.0}});
        makeShell(1000);
        _f->waitForAppearance();
        _shell->select(1);
        auto *settings = qobject_cast<SettingsScreen *>(_shell->currentPage());
        settings->scaleLabel()->ensurePolished();
        QCOMPARE(settings->scaleLabel()->font().pixelSize(), 28); // the page: 14 x 2
        QComboBox *themes = settings->themeBox();
        themes->showPopup();
        QTRY_VERIFY(themes->view()->isVisible());
        QCOMPARE(themes->view()->font().pixelSize(), 14);
        themes->hidePopup();

        _shell->select(0);
        QTRY_VERIFY(home() && !home()->cards().empty());
        std::unique_ptr<QMenu> menu(home()->cards()[0]->nameField()->createStandardContextMenu());
        menu->ensurePolished();
        QCOMPARE(menu->font().pixelSize(), 14);
    }

    // The theme drop-down looks the same at 100 % whatever came before: at a
    // fresh start, and after the slider went to 150 %, the page was left and
    // made anew there, and the slider came back to 100 %.
    void theThemeDropDownHasNoHistory()
    {
        makeShell(1000);
        _shell->select(1);
        auto *settings = qobject_cast<SettingsScreen *>(_shell->currentPage());
        for (int i = 0; i < 10; ++i) // the page's layouts settle, its scroll bar included
            QCoreApplication::processEvents();
        const QSize fresh = settings->themeBox()->size();
        const int freshText = settings->themeBox()->font().pixelSize();
        QSlider *slider = settings->findChild<QSlider *>();
        slider->setValue(SettingsScreen::sliderPosition(1.5));
        _shell->select(0);
        _shell->select(1);
        settings = qobject_cast<SettingsScreen *>(_shell->currentPage());
        QVERIFY(settings->themeBox()->height() > fresh.height()); // its text at 150 %
        settings->findChild<QSlider *>()->setValue(SettingsScreen::sliderPosition(1.0));
        QTRY_COMPARE(settings->themeBox()->font().pixelSize(), freshText);
        QTRY_COMPARE(settings->themeBox()->size(), fresh);
    }

    // Hidden a while (to the tray), the window lets go of its page; shown
    // again, the page chosen last is made anew, as after leaving it.
    void aHiddenWindowLetsGoOfItsPage()
    {
        makeShell(1000);
        _shell->select(3);
        QPointer<QWidget> page = _shell->currentPage();
        _f->window.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!page, HiddenMemoryReclaimer::ReleaseDelay.count() + 3000);
        QVERIFY(!_shell->currentPage());
        _f->window.show();
        QVERIFY(qobject_cast<LogScreen *>(_shell->currentPage()));
        QCOMPARE(_shell->selectedIndex(), 3);
        // Shown again before the moment passes: the page stays as it was.
        page = _shell->currentPage();
        _f->window.hide();
        QTest::qWait(100);
        _f->window.show();
        QTest::qWait(HiddenMemoryReclaimer::ReleaseDelay.count() + 200);
        QCOMPARE(_shell->currentPage(), page.data());
    }

    void closeRequests_data()
    {
        QTest::addColumn<bool>("minimizeToTray");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("logged");
        QTest::newRow("close") << false << true
                               << QStringList{QStringLiteral("setPreventClose(false)"), QStringLiteral("close")}
                               << false;
        QTest::newRow("to the tray") << true << true << QStringList{QStringLiteral("hide")} << true;
        QTest::newRow("no tray to hide in") << true << false << QStringList{QStringLiteral("minimize")} << false;
    }
    void closeRequests()
    {
        QFETCH(bool, minimizeToTray);
        QFETCH(bool, trayAvailable);
        QFETCH(QStringList, calls);
        QFETCH(bool, logged);
        seedSettings(_f->home, {{QStringLiteral("minimizeToTray"), minimizeToTray}});
        _f->tray.available = trayAvailable;
        makeShell();
        _f->windows.calls.clear();
        emit _f->windows.closeRequested();
        QCOMPARE(_f->windows.calls, calls);
        QCOMPARE(_f->messages(QStringLiteral("AppShell")),
                 logged ? QStringList{QStringLiteral("Minimized to tray")} : QStringList());
    }

    void theTray()
    {
        makeShell();
        QCOMPARE(_f->tray.calls, (QStringList{QStringLiteral("initialise(Sonalyn, :/icon.rgba, Sonalyn)"),
                                              QStringLiteral("setContextMenu")}));
        QCOMPARE(_f->tray.menu.size(), 3);
        QCOMPARE(_f->tray.menu[0].label, QStringLiteral("Show Sonalyn"));
        QVERIFY(_f->tray.menu[1].label.isEmpty()); // the separator
        QCOMPARE(_f->tray.menu[2].label, QStringLiteral("Quit"));

        _f->windows.calls.clear();
        _f->tray.click(Tray::MouseEvent::rightMouseUp);
        QCOMPARE(_f->tray.calls.last(), QStringLiteral("popUpContextMenu"));
        QVERIFY(_f->windows.calls.isEmpty());
        _f->tray.click(Tray::MouseEvent::leftMouseUp);
        QCOMPARE(_f->windows.calls, (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
        _f->windows.calls.clear();
        _f->tray.click(Tray::MouseEvent::leftMouseUp, QStringLiteral("host-token-2")); // a host on Wayland
        QCOMPARE(_f->windows.calls, (QStringList{QStringLiteral("show"), QStringLiteral("focus(host-token-2)")}));
        _f->windows.calls.clear();
        _f->tray.choose(QStringLiteral("Show Sonalyn"));
        QCOMPARE(_f->windows.calls, (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
        _f->windows.calls.clear();
        _f->tray.click(Tray::MouseEvent::other);
        QVERIFY(_f->windows.calls.isEmpty());
    }

    // A tray host that goes away (a panel that crashed or quit) must not
    // strand a window hidden in it; one that restarts at once changes nothing.
    void aWindowHiddenInATrayThatGoesAwayComesBack()
    {
        seedSettings(_f->home, {{QStringLiteral("minimizeToTray"), true}});
        _f->options.desktop.trayGoneWait = 200ms;
        makeShell();
        emit _f->windows.closeRequested();
        QVERIFY(!_f->windows.isShown());
        _f->windows.calls.clear();

        _f->tray.available = false; // a panel restarting
        emit _f->tray.availabilityChanged();
        _f->tray.available = true;
        emit _f->tray.availabilityChanged();
        QTest::qWait(400);
        QVERIFY(_f->windows.calls.isEmpty());

        _f->tray.available = false; // gone for good
        emit _f->tray.availabilityChanged();
        QTRY_COMPARE(_f->windows.calls, QStringList{QStringLiteral("show")});
    }

    void quitClosesTheWindowAndTheProgram()
    {
        makeShell();
        // Also with the clear-all dialog open over the settings page.
        _shell->select(1);
        auto *clearAll = _shell->currentPage()->findChild<QPushButton *>();
        for (QPushButton *b : _shell->currentPage()->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Clear All Names"))
                clearAll = b;
        QTest::mouseClick(clearAll, Qt::LeftButton);
        QVERIFY(_shell->window()->findChild<OverlayDialog *>(QStringLiteral("clearAllDialog")));
        _f->windows.calls.clear();
        _f->quits = 0;
        _f->tray.choose(QStringLiteral("Quit"));
        QCOMPARE(_f->windows.calls, (QStringList{QStringLiteral("setPreventClose(false)"), QStringLiteral("close")}));
        QCOMPARE(_f->quits, 1);
    }

    // Hidden to the tray before the launch check: the check still runs, its
    // bar waits in the window, the tray says it once, and choosing that
    // notification brings the window back.
    void theLaunchUpdateCheckReachesAHiddenWindow()
    {
        LocalHttpServer server;
        server.body = "{\"update_available\":true,\"latest_version\":\"2.0\"}";
        seedSettings(_f->home, {{QStringLiteral("autoUpdate"), true}, {QStringLiteral("minimizeToTray"), true}});
        _f->options.desktop.launchCheckDelay = 300ms;
        _f->options.update.baseUrl = server.baseUrl();
        makeShell(1000);
        emit _f->windows.closeRequested(); // to the tray
        _f->window.hide();                 // what the window manager does
        QTRY_COMPARE(server.requests.size(), 1);
        QTRY_COMPARE(_f->tray.messages, QStringList{QStringLiteral("Sonalyn: Update available: v2.0")});
        const QList<MessageBar *> bars = _shell->findChildren<MessageBar *>();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->text(), QStringLiteral("Update available: v2.0"));
        _f->windows.calls.clear();
        // With the notification daemon's permission to take focus, where it gave one.
        emit _f->tray.messageClicked(QStringLiteral("daemon-token-1"));
        QCOMPARE(_f->windows.calls, (QStringList{QStringLiteral("show"), QStringLiteral("focus(daemon-token-1)")}));
    }

    void theLaunchUpdateCheck_data()
    {
        QTest::addColumn<bool>("autoUpdate");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theLaunchUpdateCheck()
    {
        QFETCH(bool, autoUpdate);
        LocalHttpServer server;
        server.body = "{\"update_available\":false}";
        seedSettings(_f->home, {{QStringLiteral("autoUpdate"), autoUpdate}});
        _f->options.desktop.launchCheckDelay = 300ms;
        _f->options.update.baseUrl = server.baseUrl();
        QElapsedTimer timer;
        timer.start();
        makeShell(1000);
        if (autoUpdate) {
            QTRY_COMPARE(server.requests.size(), 1);
            QVERIFY(timer.elapsed() >= 300); // not before the delay
        } else {
            QTest::qWait(600);
            QCOMPARE(server.requests.size(), 0);
        }
    }
};

QTEST_MAIN(TstAppShell)
#include "tst_AppShell.moc"
