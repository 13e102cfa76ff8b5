#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A failure that travels as a value: a human-readable text, and what kind
// of failure it is where a caller acts on that.
struct Error
{
    enum class Kind {
        other,
        // Another process holds it (the store's lock) at this try: trying
        // again may succeed, and no second look afterwards can tell more.
        heldElsewhere,
        // A name that fits no device.
        noSuchDevice,
        // A name that fits more than one device.
        ambiguous,
        // A name another device of the same kind goes by already (case ignored).
        nameInUse,
        // What would do the work doesn't answer: the sound server (or
        // system_profiler), or the running program.
        unreachable,
        // The command line asked for something it doesn't take.
        usage,
    };

    QString message;
    Kind kind = Kind::other;
};

// Success with a value, or an Error. Errors cross asynchronous boundaries this
// way because an exception thrown inside a coroutine nobody awaits is lost.
template <typename T = void> class [[nodiscard]] Result
{
public:
    // Default-constructible only because awaiting helpers need it; such a
    // result is a failure until a real one is assigned.
    Result()
        : _v(std::in_place_index<1>, Error{QStringLiteral("No result")})
    {}
    Result(T value)
        : _v(std::in_place_index<0>, std::move(value))
    {}
    Result(Error error)
        : _v(std::in_place_index<1>, std::move(error))
    {}

    bool ok() const { return _v.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(_v); }
    T &value() & { return std::get<0>(_v); }
    T &&value() && { return std::get<0>(std::move(_v)); }

    const QString &error() const { return std::get<1>(_v).message; }
    Error toError() const { return std::get<1>(_v); }

private:
    std::variant<T, Error> _v;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error)
        : _error(std::move(error))
    {}

    bool ok() const { return !_error.has_value(); }
    explicit operator bool() const { return ok(); }

    const QString &error() const { return _error->message; }
    Error toError() const { return *_error; }

private:
    std::optional<Error> _error;
};
