#pragma once

#include "core/storage/BoxKey.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <variant>
#include <vector>

class BoxValue;
struct BoxMapEntry;

// Type 10: a list whose elements each carry their own type.
struct BoxMixedList
{
    std::vector<BoxValue> items;
    bool operator==(const BoxMixedList &) const;
};

// Type 11: pairs of typed keys and typed values, in stored order.
// The special members live in the .cpp, where BoxMapEntry is complete.
struct BoxMap
{
    BoxMap();
    BoxMap(std::vector<BoxMapEntry> e);
    BoxMap(const BoxMap &);
    BoxMap(BoxMap &&) noexcept;
    BoxMap &operator=(const BoxMap &);
    BoxMap &operator=(BoxMap &&) noexcept;
    ~BoxMap();

    std::vector<BoxMapEntry> entries;
    bool operator==(const BoxMap &) const;
};

// Type 12: keys of entries in another box.
struct BoxReferences
{
    QString box;
    std::vector<BoxKey> keys;
    bool operator==(const BoxReferences &) const = default;
};

// Type 16 (no zone, read back as local time) and type 18 (with its UTC flag).
// The milliseconds are kept as stored so that nothing is lost in a copy.
struct BoxDateTime
{
    double msSinceEpoch = 0;
    bool hasZoneFlag = true;
    bool utc = false;
    bool operator==(const BoxDateTime &) const = default;
};

// Type 17: the decimal text of an arbitrarily large integer.
struct BoxBigInt
{
    QByteArray decimal;
    bool operator==(const BoxBigInt &) const = default;
};

// One value as a box stores it; the alternatives follow the type bytes.
class BoxValue final
{
public:
    enum class Type {
        Null = 0,
        Integer = 1,
        Double = 2,
        Bool = 3,
        Text = 4,
        Bytes = 5,
        IntegerList = 6,
        DoubleList = 7,
        BoolList = 8,
        TextList = 9,
        MixedList = 10,
        Map = 11,
        References = 12,
        LocalDateTime = 16,
        BigInt = 17,
        DateTime = 18,
    };

    using Storage =
        std::variant<std::monostate, qint64, double, bool, QString, QByteArray, QList<qint64>, QList<double>,
                     QList<bool>, QStringList, BoxMixedList, BoxMap, BoxReferences, BoxDateTime, BoxBigInt>;

    BoxValue() = default;
    BoxValue(std::nullptr_t) {}
    BoxValue(bool b)
        : _v(b)
    {}
    BoxValue(int i)
        : _v(qint64(i))
    {}
    BoxValue(qint64 i)
        : _v(i)
    {}
    BoxValue(double d)
        : _v(d)
    {}
    BoxValue(QString s)
        : _v(std::move(s))
    {}
    BoxValue(QByteArray bytes)
        : _v(std::move(bytes))
    {}
    BoxValue(QList<qint64> list)
        : _v(std::move(list))
    {}
    BoxValue(QList<double> list)
        : _v(std::move(list))
    {}
    BoxValue(QList<bool> list)
        : _v(std::move(list))
    {}
    BoxValue(QStringList list)
        : _v(std::move(list))
    {}
    BoxValue(BoxMixedList list)
        : _v(std::move(list))
    {}
    BoxValue(BoxMap map)
        : _v(std::move(map))
    {}
    BoxValue(BoxReferences refs)
        : _v(std::move(refs))
    {}
    BoxValue(BoxDateTime dt)
        : _v(dt)
    {}
    BoxValue(BoxBigInt big)
        : _v(std::move(big))
    {}
    BoxValue(const char *) = delete;

    Type type() const;
    // A short English name of the type, for error messages.
    QString typeName() const;

    bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
    bool isBool() const { return std::holds_alternative<bool>(_v); }
    bool isDouble() const { return std::holds_alternative<double>(_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(_v); }
    bool isText() const { return std::holds_alternative<QString>(_v); }

    bool toBool() const { return std::get<bool>(_v); }
    double toDouble() const { return std::get<double>(_v); }
    qint64 toInteger() const { return std::get<qint64>(_v); }
    const QString &toText() const { return std::get<QString>(_v); }

    const Storage &storage() const { return _v; }

    bool operator==(const BoxValue &other) const { return _v == other._v; }

private:
    Storage _v;
};

struct BoxMapEntry
{
    BoxValue key;
    BoxValue value;
    bool operator==(const BoxMapEntry &) const = default;
};
