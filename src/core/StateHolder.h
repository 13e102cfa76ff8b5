#pragma once

#include <QObject>

#include <memory>

// The signal half of a state holder (signals can't live in a template).
class StateNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Emitted synchronously on every assignment of a new state object.
    void stateChanged();
};

// An observable holder of one immutable state value. Subscribers are told of
// every assignment of a state that is not the very object already held.
template <typename State> class StateHolder : public StateNotifier
{
public:
    using StatePtr = std::shared_ptr<const State>;

    const StatePtr &state() const { return _state; }

protected:
    explicit StateHolder(StatePtr initial, QObject *parent = nullptr)
        : StateNotifier(parent)
        , _state(std::move(initial))
    {}

    void setState(StatePtr next)
    {
        if (next == _state)
            return;
        _state = std::move(next);
        emit stateChanged();
    }

private:
    StatePtr _state;
};

// Calls `onState` now and on every new state of `holder`, for as long as
// `receiver` lives: how a widget watches a holder.
template <typename Holder, typename Fn> void watchState(Holder &holder, QObject *receiver, Fn onState)
{
    onState(*holder.state());
    QObject::connect(&holder, &StateNotifier::stateChanged, receiver, [&holder, onState] { onState(*holder.state()); });
}
