/*
 * Holds the members of the box value types that need complete element types, and derives a value's
 * type and its readable name from the alternative its variant holds.
 */
#include "core/storage/BoxValue.h"

bool BoxMixedList::operator==(const BoxMixedList &other) const
{
    return items == other.items;
}

BoxMap::BoxMap() = default;
BoxMap::BoxMap(std::vector<BoxMapEntry> e)
    : entries(std::move(e))
{}
BoxMap::BoxMap(const BoxMap &) = default;
BoxMap::BoxMap(BoxMap &&) noexcept = default;
BoxMap &BoxMap::operator=(const BoxMap &) = default;
BoxMap &BoxMap::operator=(BoxMap &&) noexcept = default;
BoxMap::~BoxMap() = default;

// Compares pair by pair in stored order, so the same pairs in another order make an unequal map.
bool BoxMap::operator==(const BoxMap &other) const
{
    return entries == other.entries;
}

BoxValue::Type BoxValue::type() const
{
    // Indexed by the position of the alternative in Storage, not by the enum's numbers:
    // BoxDateTime is at index 13 and BigInt at 14, though their types are 18 and 17. A change to
    // Storage's order needs the same change here.
    static constexpr Type types[] = {Type::Null,       Type::Integer,  Type::Double,      Type::Bool,
                                     Type::Text,       Type::Bytes,    Type::IntegerList, Type::DoubleList,
                                     Type::BoolList,   Type::TextList, Type::MixedList,   Type::Map,
                                     Type::References, Type::DateTime, Type::BigInt};
    const Type t = types[_v.index()];
    // Both date types share one alternative, so the flag tells them apart: without it, type 18
    // becomes 16.
    if (t == Type::DateTime && !std::get<BoxDateTime>(_v).hasZoneFlag)
        return Type::LocalDateTime;
    return t;
}

QString BoxValue::typeName() const
{
    // With no default case, a compiler can warn when a new type has no name here.
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Integer:
        return QStringLiteral("integer");
    case Type::Double:
        return QStringLiteral("floating-point number");
    case Type::Bool:
        return QStringLiteral("boolean");
    case Type::Text:
        return QStringLiteral("text");
    case Type::Bytes:
        return QStringLiteral("byte list");
    case Type::IntegerList:
        return QStringLiteral("list of integers");
    case Type::DoubleList:
        return QStringLiteral("list of floating-point numbers");
    case Type::BoolList:
        return QStringLiteral("list of booleans");
    case Type::TextList:
        return QStringLiteral("list of texts");
    case Type::MixedList:
        return QStringLiteral("mixed list");
    case Type::Map:
        return QStringLiteral("map");
    case Type::References:
        return QStringLiteral("list of references");
    case Type::LocalDateTime:
    case Type::DateTime:
        return QStringLiteral("date and time");
    case Type::BigInt:
        return QStringLiteral("large integer");
    }
    return QStringLiteral("unknown");
}
