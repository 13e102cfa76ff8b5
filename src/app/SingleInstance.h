#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>

class LocalRequestServer;

// Lets a second copy, refused by the store's lock, ask the running copy to
// show its window. The socket lies in the user's private runtime folder and
// only the same user may connect to it. The asking copy hands on the
// desktop's activation token it was started with: on Wayland the running
// copy's window may take focus with it only.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Answer {
        none,   // no copy answered
        shown,  // shown, but the desktop kept the focus elsewhere
        focused // shown and in front, with the keyboard
    };
    // Shows the window with the token given (empty when there was none), and
    // tells `focused` whether it got the keyboard.
    using ShowHandler = std::function<void(const QString &activationToken, std::function<void(bool focused)> done)>;
    // Does a command (`sonalyn list`…) given as its arguments, and hands
    // `reply` the line to answer with.
    using CommandHandler =
        std::function<void(const QStringList &arguments, std::function<void(const QByteArray &line)> reply)>;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // One socket per store, named after the store's folder.
    static QString socketName(const QString &storeDirectory);
    // Answers "show" requests through `onShow`, commands through `onCommand`.
    bool listen(const QString &storeDirectory, ShowHandler onShow, CommandHandler onCommand = {});
    // Also answers where Linux desktops reach a running application:
    // org.freedesktop.Application on the session bus under `busName` (the
    // desktop entry's name), whose Activate carries the launcher's token.
    // No answer goes back there: the caller asked for nothing more.
    void listenOnSessionBus(const QString &busName, ShowHandler onShow);
    // Asks the copy that holds the store to show its window.
    static Answer askToShow(const QString &storeDirectory, const QString &activationToken,
                            std::chrono::milliseconds wait);

    // At quit, with the event loop run meanwhile: from now on a command is
    // declined at once (`Commands::declined`: the command does the work
    // itself once the store is free) and "show" goes unanswered (the asking
    // copy waits for the store); the requests taken before are answered
    // first, for up to `wait`. Then no peer can connect any more, and those
    // that did are heard and declined. Does nothing a second time.
    void finish(std::chrono::milliseconds wait);

private:
    LocalRequestServer *_server = nullptr;
    QObject *_desktopActivation = nullptr;
    bool _finishing = false;
    int _answering = 0; // requests handed to a handler, their answers not yet sent
};
