/*
 * Drives QtWindowManager on real widgets with made-up screens, covering placement, options,
 * refused closes, work put off until the first frame, and a window that is gone. A test fills
 * FakeScreens, hands it to the manager with a window, calls the manager and looks at the window
 * itself. Several effects must come only after the call has returned, so the tests first check
 * that nothing has happened yet and then let the event loop turn.
 */
#include "platform/QtWindowManager.h"
#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Content that covers its window and paints it all, noting each frame.
class Content final : public QWidget
{
public:
    // Keeps a reference, so the list has to outlive the widget; the test declares it before the
    // window for that reason.
    explicit Content(QStringList &events)
        : _events(events)
    {
        // With an opaque background Qt need not paint the parent beneath, so the window itself may
        // never get a paint event to go by.
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override { _events << QStringLiteral("paint"); }

private:
    QStringList &_events;
};

// Starts with no screens and the pointer at the origin; a test that depends on placement sets both
// before prepareToShow.
class FakeScreens final : public ScreenInfo
{
public:
    QList<Screen> all;
    QPoint pointer;
    QList<Screen> screens() const override { return all; }
    QPoint pointerPosition() const override { return pointer; }
};

} // namespace

class TstQtWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void centresOnTheScreenUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("topLeft");
        // Main screen 1920x1080 with a 25-px menu bar; a second one to its right.
        QTest::newRow("second screen") << QPoint(2500, 300) << QPoint(1920 + (1280 - 1000) / 2, (1024 - 700) / 2);
        // Centred in the area below the menu bar: 920 / 2 = 460 across, and 25 + 355 / 2 = 202
        // down, as the division drops the half.
        QTest::newRow("main screen") << QPoint(10, 10) << QPoint((1920 - 1000) / 2, 25 + (1055 - 700) / 2);
        // A pointer outside both screens falls back to the first one, with the same result as the
        // row above.
        QTest::newRow("no screen") << QPoint(-5000, -5000) << QPoint((1920 - 1000) / 2, 25 + (1055 - 700) / 2);
    }
    void centresOnTheScreenUnderThePointer()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, topLeft);
        FakeScreens screens;
        screens.all = {{QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)},
                       {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)}};
        screens.pointer = pointer;
        QWidget window;
        QtWindowManager manager(&window, screens);
        QVERIFY(manager.prepareToShow({QSize(1000, 700), QSize(600, 400), QStringLiteral("Sonalyn")}, {}));
        // No event loop turn comes between, so the position has to be set by the time
        // prepareToShow returns.
        QCOMPARE(window.pos(), topLeft);
    }

    void appliesTheOptionsAndCallsBackLater()
    {
        FakeScreens screens;
        screens.all = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}};
        QWidget window;
        // Maximized beforehand, so the later check of the window state shows that preparing resets
        // it.
        window.showMaximized();
        QtWindowManager manager(&window, screens);
        QVERIFY(manager.initialise());
        bool called = false;
        QVERIFY(manager.prepareToShow({QSize(1000, 700), QSize(600, 400), QStringLiteral("Sonalyn")},
                                      [&called] { called = true; }));
        QVERIFY(!called); // the caller goes on before the callback runs
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), QSize(1000, 700));
        QCOMPARE(window.minimumSize(), QSize(600, 400));
        QCOMPARE(window.windowTitle(), QStringLiteral("Sonalyn"));
        QTRY_VERIFY(called);
        // Asks for less than the minimum, which must hold the window at 600 by 400.
        window.resize(100, 100);
        QCOMPARE(window.size(), QSize(600, 400));
    }

    void preventCloseTurnsTheCloseButtonIntoARequest()
    {
        FakeScreens screens;
        QWidget window;
        QtWindowManager manager(&window, screens);
        QSignalSpy requests(&manager, &WindowManager::closeRequested);
        QVERIFY(manager.show());
        QVERIFY(manager.setPreventClose(true));
        // QWidget::close returns false when the close event is refused, so the window stays and
        // one request goes out instead.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(requests.count(), 1);
        // A close asked while the close request is handled still closes.
        connect(&manager, &WindowManager::closeRequested, &manager, [&manager] {
            (void)manager.setPreventClose(false);
            (void)manager.close();
        });
        // Still false, although the handler has lifted the block: this close event is refused, and
        // the handler's own close takes effect in a later turn of the loop.
        QVERIFY(!window.close());
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(manager.show());
        QVERIFY(manager.setPreventClose(true));
        // Without this the handler would lift the block again on the next request. Hiding is then
        // tried with the block on, and must work without raising one.
        disconnect(&manager, &WindowManager::closeRequested, &manager, nullptr);
        QVERIFY(manager.hide());
        QVERIFY(!window.isVisible());
        QVERIFY(manager.show());
        QVERIFY(window.isVisible());
        QVERIFY(manager.setPreventClose(false));
        QVERIFY(manager.close());
        QTRY_VERIFY(!window.isVisible());
        // One request for each of the two refused closes; neither hiding nor the final close, made
        // with the block off, adds another.
        QCOMPARE(requests.count(), 2);
    }

    // Work for after the first frame waits until the window is on screen,
    // also when its content covers it all.
    void runsWorkAfterTheFirstFrame()
    {
        FakeScreens screens;
        QStringList events;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Content(events));
        window.resize(200, 100);
        QtWindowManager manager(&window, screens);
        manager.afterFirstFrame([&events] { events << QStringLiteral("after"); });
        // Lets the loop turn while the window is hidden, so work that was merely queued would show
        // up here.
        QTest::qWait(20);
        QVERIFY(events.isEmpty()); // not shown yet
        QVERIFY(manager.show());
        QTRY_VERIFY(events.contains(QStringLiteral("after")));
        QCOMPARE(events.first(), QStringLiteral("paint"));
        QCOMPARE(events.count(QStringLiteral("after")), 1);
        // Once it has been, at the next turn.
        bool later = false;
        manager.afterFirstFrame([&later] { later = true; });
        QVERIFY(!later);
        QTRY_VERIFY(later);
    }

    // Shown but never exposed (here: of no size, which no platform shows),
    // the work still runs, after the wait.
    void workDoesNotWaitForAWindowKeptOutOfSight()
    {
        FakeScreens screens;
        QWidget window;
        window.setFixedSize(0, 0);
        QtWindowManager manager(&window, screens);
        bool ran = false;
        manager.afterFirstFrame([&ran] { ran = true; });
        QVERIFY(manager.show());
        // Long enough for queued work to run, yet shorter than the manager's own wait, so the work
        // must still be pending.
        QTest::qWait(100);
        QVERIFY(!window.windowHandle()->isExposed());
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
    }

    void reportsAMissingWindow()
    {
        FakeScreens screens;
        // On the heap so that it can be deleted while the manager lives on; the manager then has
        // to notice the loss and report failure instead of using the old pointer.
        auto *window = new QWidget;
        QtWindowManager manager(window, screens);
        delete window;
        QVERIFY(!manager.initialise());
        QVERIFY(!manager.show());
    }
};

QTEST_MAIN(TstQtWindowManager)
#include "tst_QtWindowManager.moc"
