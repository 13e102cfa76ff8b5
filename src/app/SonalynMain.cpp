#include "app/SonalynMain.h"

#include "app/AppRoot.h"
#include "app/CommandMain.h"
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "core/Version.h"
#include "platform/AppIcon.h"
#include "platform/FontWarmup.h"
#include "platform/LoginItem.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtTray.h"
#ifdef Q_OS_LINUX
#include "platform/StatusNotifierTray.h"
#endif
#include "platform/QtFileChooser.h"
#include "platform/QtUrlOpener.h"
#include "platform/QtWindowManager.h"
#include "platform/Translations.h"
#include "ui/widgets/Icons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <qcoro/qcorotimer.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(SonalynMain)
};

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the program the ordinary way, so queued writes
// still reach the disk.
void quitOnTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        (void)!::read(signalPipe[0], &byte, 1);
        QCoreApplication::exit(0); // not quit(): that asks every window again, and a hidden one may refuse
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void setProgramIcon()
{
    QApplication::setWindowIcon(rawIcon(QStringLiteral(":/icon.rgba")));
}

void reportStartupFailure(const QString &reason)
{
    const QString text = Text::tr("Sonalyn could not start: %1").arg(reason);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Without a visible screen there is no one to read a dialog.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    setProgramIcon();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Sonalyn"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // the reason may hold paths
    box.exec();
}

// The system's facilities as Qt gives them: the one main window, the tray,
// the URL opener, the file dialogs.
struct QtPlatform
{
    QtScreenInfo screens;
    MainWindow window;
    QtWindowManager windows{&window, screens};
#ifdef Q_OS_LINUX
    StatusNotifierTray tray;
#else
    QtTray tray;
#endif
    QtUrlOpener opener;
    QtFileChooser files{&window};

    AppRoot::Platform facilities()
    {
        return {windows, tray, opener, files, [this](QWidget *content) { window.setContent(content); }};
    }
};

// What the launcher gave this process to take focus with (Wayland), read
// before Qt may use it up.
QString launchActivationToken;

QCoro::Task<Result<>> startOnce(AppRoot *root)
{
    try {
        co_return co_await root->start();
    } catch (const std::exception &e) {
        // Nothing may escape this task: no one awaits it.
        co_return Error{QString::fromLocal8Bit(e.what())};
    }
}

QCoro::Task<> launch(AppRoot *root)
{
    Result<> started = co_await startOnce(root);
    QElapsedTimer waited;
    waited.start();
    // Only a store another process held at this try is worth asking about
    // and waiting for; the refusal itself says so.
    while (!started && started.toError().kind == Error::Kind::heldElsewhere) {
        // Another copy holding the store shows its window instead, with our
        // permission to take focus; it says whether the desktop let it.
        switch (SingleInstance::askToShow(root->storage().storeDirectory(), launchActivationToken,
                                          std::chrono::seconds(3))) {
        case SingleInstance::Answer::focused:
            std::fprintf(stderr, "%s\n",
                         qPrintable(Text::tr("Sonalyn is already running: its window was brought to the front.")));
            QCoreApplication::exit(0); // what was asked for is done: the program is there to use
            co_return;
        case SingleInstance::Answer::shown:
            std::fprintf(stderr, "%s\n",
                         qPrintable(Text::tr("Sonalyn is already running: its window was shown, but the desktop kept "
                                             "another window in front.")));
            QCoreApplication::exit(0);
            co_return;
        case SingleInstance::Answer::none:
            break;
        }
        // No copy answers, yet the store was held: a command of ours
        // (`sonalyn rename …`) has it for a moment, or a copy is still starting.
        if (waited.elapsed() > 5000)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        started = co_await startOnce(root);
    }
    if (started)
        co_return;
    reportStartupFailure(started.error());
    QCoreApplication::exit(1);
}

// The command line: --help and --version, and the option the start-at-login
// entry passes. `parser` is made ready for `process`.
void describeOptions(QCommandLineParser &parser, const QCommandLineOption &atLogin)
{
    parser.setApplicationDescription(
        Text::tr("Sonalyn gives your computer's audio devices names of your own, kept across restarts.\n\n"
                 "Without a command it opens its window. Commands (each has its own --help):") +
        QLatin1Char('\n') + Commands::overview().chopped(1));
    parser.addPositionalArgument(Text::tr("command", "the help's place holder for a command's name"),
                                 Text::tr("A command, and what it takes."), Text::tr("[command [arguments]]"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(atLogin);
}

// Qt's own options (its --help-all lists them; the X11 ones are documented
// with QGuiApplication, the style ones with QApplication), which the
// application object takes out of the arguments, with the value each takes.
const QHash<QString, bool> &qtOptions()
{
    static const QHash<QString, bool> options{
        {QStringLiteral("qmljsdebugger"), true},
        {QStringLiteral("platform"), true},
        {QStringLiteral("platformpluginpath"), true},
        {QStringLiteral("platformtheme"), true},
        {QStringLiteral("plugin"), true},
        {QStringLiteral("qwindowgeometry"), true},
        {QStringLiteral("qwindowicon"), true},
        {QStringLiteral("qwindowtitle"), true},
        {QStringLiteral("reverse"), false},
        {QStringLiteral("session"), true},
        {QStringLiteral("display"), true},
        {QStringLiteral("geometry"), true},
        {QStringLiteral("title"), true},
        {QStringLiteral("icon"), true},
        {QStringLiteral("name"), true},
        {QStringLiteral("visual"), true},
        {QStringLiteral("nograb"), false},
        {QStringLiteral("dograb"), false},
        {QStringLiteral("sync"), false},
        {QStringLiteral("style"), true},
        {QStringLiteral("stylesheet"), true},
        {QStringLiteral("widgetcount"), false},
    };
    return options;
}

// `arguments` without Qt's own options, so that ours can be checked before
// there is an application object to take them (which needs a display).
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) { // what follows is no option
            out << arguments.mid(i);
            break;
        }
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            out << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const auto known = qtOptions().constFind(equals < 0 ? name : name.left(equals));
        if (known == qtOptions().cend()) {
            out << argument;
            continue;
        }
        if (*known && equals < 0)
            ++i; // its value
    }
    return out;
}

void printUsageError(const QString &program, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n%s\n", qPrintable(program), qPrintable(message),
                 qPrintable(Text::tr("Try '%1 --help'.").arg(program)));
}

// --help and --version answer before there is a window system (as Linux
// programs do, also without a display), and so does a wrong option or
// command; false when the program should go on.
bool answeredAtOnce(int argc, char *argv[], const QCommandLineOption &atLogin, int &status)
{
    status = 0;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = withoutQtOptions(arguments);
    {
        QCommandLineParser parser;
        describeOptions(parser, atLogin);
        if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) &&
            !parser.isSet(QStringLiteral("version")) && parser.positionalArguments().isEmpty())
            return false;
    }
    // An answer, in the user's language: the translators need an application
    // object, and a core one needs no display. The texts are made anew now.
    QCoreApplication app(argc, argv);
    Translations::install(app);
    QCommandLineParser parser;
    describeOptions(parser, atLogin);
    const bool parsed = parser.parse(arguments);
    const QString program = QFileInfo(arguments.value(0)).fileName();
    if (!parsed) {
        printUsageError(program, parser.errorText());
        status = Commands::exitStatus(Error::Kind::usage);
    } else if (parser.isSet(QStringLiteral("help"))) {
        // Qt's first line names the executable as it was run; a reader wants its name.
        QString text = parser.helpText();
        const QString executable = QCoreApplication::arguments().value(0);
        if (const qsizetype at = text.indexOf(executable); at >= 0 && at < text.indexOf(QLatin1Char('\n')))
            text.replace(at, executable.size(), program);
        std::fputs(text.toLocal8Bit().constData(), stdout);
    } else if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", "Sonalyn", SonalynVersion);
    } else {
        std::fprintf(
            stderr, "%s: %s\n", qPrintable(program),
            qPrintable(
                Text::tr("no such command: %1. Try '%2 --help'.").arg(parser.positionalArguments().first(), program)));
        status = Commands::exitStatus(Error::Kind::usage);
    }
    return true;
}

} // namespace

int sonalynMain(int argc, char *argv[], void (*onLoopReady)())
{
    // A write beyond the file-size limit should fail with an error the store
    // can handle, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication::setApplicationName(QStringLiteral("Sonalyn"));
    QApplication::setApplicationVersion(QLatin1StringView(SonalynVersion));
    QCommandLineOption atLogin(QString::fromLatin1(LoginItem::AtLoginOption).mid(2),
                               QStringLiteral("Started at log-in: stay in the tray when there is one."));
    atLogin.setFlags(QCommandLineOption::HiddenFromHelp);
    // A command needs no window (the Linux host sends it elsewhere first).
    if (argc > 1 && Commands::isCommand(QString::fromLocal8Bit(argv[1])))
        return sonalynCommand(argc, argv);
    if (int status = 0; answeredAtOnce(argc, argv, atLogin, status))
        return status;

    launchActivationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // The installed desktop entry's name: the Wayland app id, and the name
    // notifications and docks know the program by, whatever the file is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.nimbrel.sonalyn"));
    FontWarmup fonts; // before the application, which takes a while to make
    QApplication app(argc, argv);
    Translations::install(app);
    QCommandLineParser parser;
    describeOptions(parser, atLogin);
    if (!parser.parse(QCoreApplication::arguments())) { // what Qt took is out; the rest was checked above
        printUsageError(QFileInfo(QCoreApplication::arguments().value(0)).fileName(), parser.errorText());
        return Commands::exitStatus(Error::Kind::usage);
    }
    parser.process(app); // --help-all: with Qt's own options, which the application lists
    // The icons' outlines too: the first page waits for them (see Icons).
    fonts.then([] { (void)Icons::load(); });
    const auto fontsDone = qScopeGuard([&fonts] { fonts.finish(); }); // before `app` goes
    QApplication::setOrganizationDomain(QStringLiteral("nimbrel.com"));
    // The main window's close ends the program (see MainWindow), not the last
    // window to close: a hidden window must never end it by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // The same style everywhere, so the system's light or dark mode has no say.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
    quitOnTerminationSignals();
    if (onLoopReady)
        QTimer::singleShot(0, onLoopReady);

    auto platform = std::make_unique<QtPlatform>();
    // The icon can wait until the window's first frame is out.
    platform->windows.afterFirstFrame(setProgramIcon);
    AppRoot::Options options;
    options.startedAtLogin = parser.isSet(atLogin);
    auto root = std::make_unique<AppRoot>(platform->facilities(), options);
    QTimer::singleShot(0, root.get(), [r = root.get()] { launch(r); });
    const int status = QApplication::exec();

    // The device timer and any child are stopped at aboutToQuit; then queued
    // changes are written. The root goes before the window it filled, and
    // both before the application.
    root->finish();
    root.reset();
    platform.reset();
    return status;
}
