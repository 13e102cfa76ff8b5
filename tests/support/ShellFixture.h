#pragma once

#include "app/WidgetUpdatePrompter.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "providers/ProviderRegistry.h"
#include "support/FakeTray.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeWindowManager.h"
#include "support/StandInProfiler.h"

#include <qcoro/qcorotask.h>

// What the shell and its pages stand on, real where it can be: a store in a
// fresh HOME, a log, the enumeration against a stand-in system_profiler,
// and fakes for the window, the tray and the URL opener.
struct ShellFixture
{
    TestHome home;
    StandInProfiler profiler;
    LogService log{[] { return QString(); }};
    StorageService storage;
    FakeWindowManager windows;
    FakeTray tray;
    FakeUrlOpener opener;
    WidgetUpdatePrompter prompter{opener};
    std::unique_ptr<ProviderRegistry> registry;

    explicit ShellFixture(bool openStore = true)
    {
        profiler.setReportFile(QStringLiteral("normal.json"));
        if (openStore && !QCoro::waitFor(storage.init()))
            qFatal("the store did not open");
        // No test may reach the maker's update server.
        if (openStore && !QCoro::waitFor(storage.setSetting(QStringLiteral("autoUpdate"), false)))
            qFatal("the store did not take autoUpdate");
        ProviderRegistry::Options options;
        options.deviceCheckPeriod = std::chrono::hours(1);
        registry = std::make_unique<ProviderRegistry>(storage, log, options);
    }
    ~ShellFixture() { registry.reset(); }

    QStringList messages(const QString &source) const
    {
        QStringList out;
        for (const LogEntry &e : log.entries())
            if (e.source() == source)
                out << e.message();
        return out;
    }
};
