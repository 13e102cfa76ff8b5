#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class LocalRequestServer;

// Lets a second copy, refused by the store's lock, ask the running copy to
// show its window. The socket lies in the user's private runtime folder and
// only the same user may connect to it.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // One socket per store, named after the store's folder.
    static QString socketName(const QString &storeDirectory);
    // Answers "show" requests by calling `onShow`.
    bool listen(const QString &storeDirectory, std::function<void()> onShow);
    // Asks the copy that holds the store to show its window; true when it acknowledged.
    static bool askToShow(const QString &storeDirectory, std::chrono::milliseconds wait);

private:
    LocalRequestServer *_server = nullptr;
};
