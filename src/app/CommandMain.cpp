#include "app/CommandMain.h"

#include "app/Commands.h"
#include "app/SingleInstance.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "platform/DeviceSource.h"
#include "platform/LocalRequests.h"
#include "platform/Translations.h"
#include "platform/UserDirs.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "providers/PreferredOrder.h"
#ifdef Q_OS_LINUX
#include "platform/DesktopNotifications.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <qcoro/qcorotask.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <utility>

using namespace std::chrono_literals;

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(Commands)
};

// How long the program starting, or another command, may keep the store
// before this one gives up.
constexpr auto StoreWait = 5s;
// The running copy's answer; a test sound takes about a second.
constexpr auto AnswerWait = 25s;

void print(const Commands::Outcome &outcome)
{
    std::fputs(outcome.out.toUtf8().constData(), stdout);
    std::fputs(outcome.err.toUtf8().constData(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
}

void announce(const QString &text, const QString &tag)
{
#ifdef Q_OS_LINUX
    (void)DesktopNotifications::showOnce(QStringLiteral("Sonalyn"), QStringLiteral("com.nimbrel.sonalyn"),
                                         QStringLiteral("Sonalyn"), text, tag, 1000);
#else
    Q_UNUSED(text);
    Q_UNUSED(tag);
#endif
}

Commands::Outcome failure(const QString &text, Error::Kind kind = Error::Kind::other)
{
    return Commands::Outcome::of(Error{QStringLiteral("sonalyn: ") + text + QLatin1Char('\n'), kind});
}

// With the store held here: the same work the running copy would do.
QCoro::Task<Commands::Outcome> runHere(Commands::Request request, StorageService &storage)
{
    LogService log([] { return QString(); }); // the program's log files are the program's
    std::unique_ptr<DeviceSource> source = DeviceSource::forThisSystem(log);
    DeviceMemory memory(storage, log);
    AudioDevicesNotifier devices(*source, memory, log, std::chrono::hours(1));
    PreferredOrder order(storage, memory, log);
    Commands::Outcome outcome = co_await Commands::run(std::move(request), {devices, memory, &announce, true, &order});
    source->stop();
    co_return outcome;
}

QCoro::Task<Commands::Outcome> handOverOrRun(QStringList arguments, Commands::Request request)
{
    StorageService storage(&UserDirs::documentsDir);
    // The program's log is the program's: a command tells its own process's.
    QObject::connect(&storage, &StorageService::warning, [](const QString &message) {
        std::fprintf(stderr, "sonalyn: %s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    QElapsedTimer waited;
    waited.start();
    bool declined = false;
    for (;;) {
        const Result<> opened = co_await storage.init();
        if (opened)
            break;
        // Held by another process at this try (the refusal says so; a look
        // afterwards could find it let go already): ask it, or wait.
        if (opened.toError().kind != Error::Kind::heldElsewhere)
            co_return failure(Text::tr("the store can't be opened: %1").arg(opened.error()));
        // The program holds it: it does the command, so that one process
        // alone writes the store and the window shows the change at once.
        bool reached = false;
        const std::optional<QByteArray> answer = askLocalServer(SingleInstance::socketName(storage.storeDirectory()),
                                                                Commands::requestLine(arguments), AnswerWait, &reached);
        if (answer) {
            const std::optional<Commands::Outcome> outcome = Commands::Outcome::fromLine(*answer);
            if (!outcome)
                co_return failure(
                    Text::tr("the running Sonalyn gave an answer this command can't read (is it another version?)"));
            if (!outcome->declined)
                co_return *outcome;
            // It is quitting and did nothing: this command does it once the
            // store is free, given the whole wait from now (the program may
            // first answer the commands it took, then write what is queued).
            if (!std::exchange(declined, true))
                waited.restart();
        } else if (reached) { // it took the command: asking again could do it twice
            co_return failure(Text::tr("the running Sonalyn did not answer"), Error::Kind::unreachable);
        }
        // Starting, not yet listening; or another command has the store.
        if (std::chrono::milliseconds(waited.elapsed()) > StoreWait)
            co_return failure(Text::tr("the store is in use, and no running Sonalyn answers: %1").arg(opened.error()),
                              opened.toError().kind);
        QThread::msleep(20);
    }
    Commands::Outcome outcome = co_await runHere(std::move(request), storage);
    if (!storage.drain(5s) && outcome.status == 0)
        outcome = failure(Text::tr("the change could not be written in time"));
    co_return outcome;
}

} // namespace

int sonalynCommand(int argc, char *argv[])
{
    // A write beyond the file-size limit should fail with an error the store
    // can handle, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    Translations::install(app);
    QCoreApplication::setApplicationName(QStringLiteral("Sonalyn"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    auto parsed = Commands::parse(arguments, program);
    if (const auto *answered = std::get_if<Commands::Outcome>(&parsed)) {
        print(*answered);
        return answered->status;
    }
    Commands::Request request = std::get<Commands::Request>(std::move(parsed));
    // A person reads columns; a script reads the lines it always had. The
    // columns are made here, from the JSON, as this terminal is ours alone.
    const bool table = request.kind == Commands::Request::Kind::list && !request.json && ::isatty(STDOUT_FILENO);
    if (table) {
        request.json = true;
        arguments.insert(1, QStringLiteral("--json"));
    }
    Commands::Outcome outcome = QCoro::waitFor(handOverOrRun(arguments, std::move(request)));
    if (table && outcome.status == 0)
        outcome.out = Commands::listTable(outcome.out);
    print(outcome);
    return outcome.status;
}
