#pragma once

#include "app/AppRoot.h"
#include "app/AppShell.h"
#include "app/SonalynApp.h"
#include "core/theme/ThemeNotifier.h"
#include "core/theme/ThemePreferences.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "providers/SettingsNotifier.h"
#include "support/FakeFileChooser.h"
#include "support/FakeTray.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeWindowManager.h"
#include "support/StandInProfiler.h"

#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

// The program as its root builds it, real where it can be: a store in a
// fresh HOME (autoUpdate stored off), a log, the enumeration against a
// stand-in system_profiler; fakes for the window, the tray, the URL
// opener and the file dialogs. Tests set `options` and the profiler's report, then start().
struct ShellFixture
{
    TestHome home;
    StandInProfiler profiler;
    FakeWindowManager windows;
    FakeTray tray;
    FakeUrlOpener opener;
    FakeFileChooser files;
    QWidget window; // where the root puts the UI
    AppRoot::Options options;
    std::unique_ptr<AppRoot> root;
    int quits = 0;

private:
    std::shared_ptr<const ThemeState> _initialAppearance;

public:
    ShellFixture()
    {
        profiler.setReportFile(QStringLiteral("normal.json"));
        seedSettings(home);
        options.appSupportDir = [] { return QString(); }; // the log stays in memory
        options.deviceCheckPeriod = std::chrono::hours(1);
        options.update.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9")); // never the maker's server
        // A test has no App beside it to find the network module next to.
        options.update.networkModule = QStringLiteral(SONALYN_NETWORK_MODULE);
        options.desktop.quitApplication = [this] { ++quits; };
    }
    ~ShellFixture() { root.reset(); }

    // The start-up sequence; the first listing of the devices begins.
    AppRoot &start()
    {
        auto *content = &window;
        root = std::make_unique<AppRoot>(AppRoot::Platform{windows, tray, opener, files,
                                                           [content](QWidget *ui) {
                                                               auto *layout = new QVBoxLayout(content);
                                                               layout->setContentsMargins(0, 0, 0, 0);
                                                               layout->addWidget(ui);
                                                           }},
                                         options);
        const Result<> started = QCoro::waitFor(root->start());
        if (!started)
            qFatal("the program did not start: %s", qPrintable(started.error()));
        _initialAppearance = root->theme().state();
        // The tray is set up once the window has shown its first frame.
        if (!QTest::qWaitFor([this] { return !tray.calls.isEmpty(); }))
            qWarning("the tray was not set up");
        return *root;
    }
    // The appearance when start() came back: the first build's.
    const ThemeState &firstAppearance() const { return *_initialAppearance; }
    // Until the stored appearance, loaded right after the first build, is in.
    void waitForAppearance()
    {
        if (!QTest::qWaitFor([this] { return root->theme().state() != _initialAppearance; }))
            qWarning("the stored appearance was not loaded");
    }
    // start(), then the window shown at `width` by `height`.
    AppShell &showShell(int width = 1000, int height = 700)
    {
        if (!root)
            start();
        window.resize(width, height);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was not exposed");
        return *root->shell();
    }

    StorageService &storage() { return root->storage(); }
    LogService &log() { return root->log(); }

    QStringList messages(const QString &source)
    {
        QStringList out;
        for (const LogEntry &e : log().entries())
            if (e.source() == source)
                out << e.message();
        return out;
    }
};
