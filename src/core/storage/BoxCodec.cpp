/*
 * Turns a key and an optional value into one checksummed frame and back. Encoding appends key and
 * value to a Writer behind four placeholder bytes, then finishFrame fills in the length and adds
 * the CRC. On the way back, intactFrameLength must accept the bytes first, since decodeFrame takes
 * the length on trust and walks the contents with a bounds-checked Reader. Both directions must
 * agree byte for byte: a change to a write branch needs the same change in the matching read case.
 * Failures travel as Result errors, and no partial frame or value is returned.
 */
#include "core/storage/BoxCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Type = BoxValue::Type;

// ---- writing ----

class Writer
{
public:
    // While a frame is built, the first four bytes are the length placeholder that finishFrame
    // overwrites.
    QByteArray bytes;

    void u8(quint8 v) { bytes.append(char(v)); }
    // Little-endian on every host, so 258 is stored as 02 01 00 00.
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    // Copies the bit pattern through an integer, so the byte order can be fixed without converting
    // the number.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        bytes.append(b, 8);
    }
    void raw(const QByteArray &b) { bytes.append(b); }
};

Result<QByteArray> utf8(const QString &text)
{
    // Stateless makes an unfinished surrogate pair at the end of the text an error; otherwise the
    // encoder would hold it back for a next call.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // The call yields a lazy proxy, and naming QByteArray here makes the conversion run. With
    // auto, hasError() would be asked before anything was encoded.
    QByteArray out = encoder(text);
    // A lone surrogate would be written as a replacement character and read
    // back as a different text.
    if (encoder.hasError())
        return Error{QStringLiteral("text is not valid Unicode")};
    return out;
}

// The prefix counts UTF-8 bytes, not characters: "é" is written as length 2 and then two bytes.
Result<void> writeText32(Writer &w, const QString &text)
{
    auto bytes = utf8(text);
    if (!bytes)
        return bytes.toError();
    if (quint64(bytes.value().size()) > 0xFFFFFFFFULL)
        return Error{QStringLiteral("text too long")};
    w.u32(quint32(bytes.value().size()));
    w.raw(bytes.value());
    return {};
}

// Writes a kind byte, then the key. Integer key 5 becomes 00 05 00 00 00, and text key "ab"
// becomes 01 02 61 62.
Result<void> writeKey(Writer &w, const BoxKey &key)
{
    if (!key.isText()) {
        w.u8(0);
        w.u32(key.integer());
        return {};
    }
    auto bytes = utf8(key.text());
    if (!bytes)
        return Error{QStringLiteral("key: ") + bytes.error()};
    // The length field is a single byte. The limit applies to the encoded form, so 128 two-byte
    // characters are already too many.
    if (bytes.value().size() > 255)
        return Error{QStringLiteral("a text key may hold at most 255 bytes of UTF-8")};
    w.u8(1);
    w.u8(quint8(bytes.value().size()));
    w.raw(bytes.value());
    return {};
}

// The cast to unsigned lets one comparison cover the range. Elements follow the count directly, so
// each caller must then write exactly that many.
Result<void> writeCount(Writer &w, qsizetype count)
{
    if (quint64(count) > 0xFFFFFFFFULL)
        return Error{QStringLiteral("list too long")};
    w.u32(quint32(count));
    return {};
}

Result<void> writeValue(Writer &w, const BoxValue &value)
{
    // The type byte goes first because it alone tells readValue which payload follows. It is
    // written even for a null value, which has no payload, and that byte keeps a stored null
    // distinct from a deletion.
    w.u8(quint8(value.type()));
    return std::visit(
        [&w](const auto &v) -> Result<void> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, qint64>) {
                // Integers share the float64 form of doubles, which is exact for magnitudes up to
                // 2^53; the type byte tells the two apart on reading.
                w.f64(double(v));
                return {};
            } else if constexpr (std::is_same_v<T, double>) {
                w.f64(v);
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                w.u8(v ? 1 : 0);
                return {};
            } else if constexpr (std::is_same_v<T, QString>) {
                return writeText32(w, v);
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                if (auto r = writeCount(w, v.size()); !r)
                    return r;
                w.raw(v);
                return {};
            } else if constexpr (std::is_same_v<T, QList<qint64>>) {
                if (auto r = writeCount(w, v.size()); !r)
                    return r;
                // Elements of a single-type list carry no type byte of their own: two integers
                // take 1 + 4 + 16 = 21 bytes in all.
                for (qint64 i : v)
                    w.f64(double(i));
                return {};
            } else if constexpr (std::is_same_v<T, QList<double>>) {
                if (auto r = writeCount(w, v.size()); !r)
                    return r;
                for (double d : v)
                    w.f64(d);
                return {};
            } else if constexpr (std::is_same_v<T, QList<bool>>) {
                if (auto r = writeCount(w, v.size()); !r)
                    return r;
                for (bool b : v)
                    w.u8(b ? 1 : 0);
                return {};
            } else if constexpr (std::is_same_v<T, QStringList>) {
                if (auto r = writeCount(w, v.size()); !r)
                    return r;
                for (const QString &s : v)
                    if (auto r = writeText32(w, s); !r)
                        return r;
                return {};
            } else if constexpr (std::is_same_v<T, BoxMixedList>) {
                if (auto r = writeCount(w, qsizetype(v.items.size())); !r)
                    return r;
                // Unlike the single-type lists, each item is a full value with its own type byte,
                // so the call recurses for nested lists and maps.
                for (const BoxValue &item : v.items)
                    if (auto r = writeValue(w, item); !r)
                        return r;
                return {};
            } else if constexpr (std::is_same_v<T, BoxMap>) {
                if (auto r = writeCount(w, qsizetype(v.entries.size())); !r)
                    return r;
                // The count is of pairs, not of values. Key and value alternate in the list's own
                // order, and map keys are full values here rather than BoxKeys.
                for (const BoxMapEntry &e : v.entries) {
                    if (auto r = writeValue(w, e.key); !r)
                        return r;
                    if (auto r = writeValue(w, e.value); !r)
                        return r;
                }
                return {};
            } else if constexpr (std::is_same_v<T, BoxReferences>) {
                // The key count comes before the box name, not directly before the keys; readValue
                // depends on this order.
                if (auto r = writeCount(w, qsizetype(v.keys.size())); !r)
                    return r;
                auto name = utf8(v.box);
                if (!name)
                    return name.toError();
                if (name.value().size() > 255)
                    return Error{QStringLiteral("a box name may hold at most 255 bytes")};
                w.u8(quint8(name.value().size()));
                w.raw(name.value());
                for (const BoxKey &k : v.keys)
                    if (auto r = writeKey(w, k); !r)
                        return r;
                return {};
            } else if constexpr (std::is_same_v<T, BoxDateTime>) {
                w.f64(v.msSinceEpoch);
                // The flag byte is read back after Type::DateTime but not after
                // Type::LocalDateTime, so hasZoneFlag must agree with the type byte already
                // written.
                if (v.hasZoneFlag)
                    w.u8(v.utc ? 1 : 0);
                return {};
            } else if constexpr (std::is_same_v<T, BoxBigInt>) {
                // The length is one byte and a leading minus sign counts towards it.
                if (v.decimal.size() > 255)
                    return Error{QStringLiteral("a large integer may have at most 255 digits")};
                w.u8(quint8(v.decimal.size()));
                w.raw(v.decimal);
                return {};
            }
        },
        value.storage());
}

// Expects a Writer whose first four bytes are the placeholder, and empties it. Deleting integer
// key 5 gives 4 + 5 + 4 = 13, as the length counts itself and the checksum.
Result<QByteArray> finishFrame(Writer &w)
{
    const quint64 length = quint64(w.bytes.size()) + 4;
    if (length > 0xFFFFFFFFULL)
        return Error{QStringLiteral("value too large for one frame")};
    // Must come before the checksum, which covers the length field too.
    qToLittleEndian(quint32(length), w.bytes.data());
    // The arguments are evaluated before u32 appends, so the checksum doesn't cover itself.
    w.u32(BoxCodec::crc32(w.bytes.constData(), w.bytes.size()));
    return std::move(w.bytes);
}

// ---- reading ----

class Reader
{
public:
    // Borrows the bytes without copying them; they must outlive the Reader and every pointer that
    // bytes() hands out.
    Reader(const char *data, qsizetype size)
        : _p(reinterpret_cast<const uchar *>(data))
        , _n(size)
    {}

    qsizetype remaining() const { return _n - _pos; }
    bool atEnd() const { return _pos >= _n; }

    // Like the other read methods, returns false without moving the position or setting the output
    // when too little is left.
    bool u8(quint8 &v)
    {
        if (remaining() < 1)
            return false;
        v = _p[_pos++];
        return true;
    }
    bool u32(quint32 &v)
    {
        if (remaining() < 4)
            return false;
        v = qFromLittleEndian<quint32>(_p + _pos);
        _pos += 4;
        return true;
    }
    bool f64(double &v)
    {
        if (remaining() < 8)
            return false;
        const quint64 bits = qFromLittleEndian<quint64>(_p + _pos);
        std::memcpy(&v, &bits, 8);
        _pos += 8;
        return true;
    }
    // Hands out a pointer into the frame, so callers copy or decode what they keep. A length of
    // zero succeeds. The check for a negative n catches a 32-bit length that overflows a narrower
    // qsizetype.
    bool bytes(qsizetype n, const char *&out)
    {
        if (n < 0 || remaining() < n)
            return false;
        out = reinterpret_cast<const char *>(_p + _pos);
        _pos += n;
        return true;
    }

private:
    const uchar *_p;
    qsizetype _n;
    qsizetype _pos = 0;
};

// Counts come from the file: reserve only a little up front and let a list
// grow with what is really decoded.
constexpr quint32 MaxReserve = 4096;

Error truncated()
{
    return Error{QStringLiteral("contents run past the end of the frame")};
}

Result<QString> strictUtf8(const char *data, qsizetype n)
{
    // Most texts are ASCII, which needs no decoder.
    bool ascii = true;
    // Stops at the first byte of 0x80 or above. Below that, Latin-1 and UTF-8 agree, and an empty
    // text takes this path as well.
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = quint8(data[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(data, n);
    // Keep a leading byte-order mark as the character it is.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // As in utf8(), the named type makes the decoding run before hasError() is asked.
    QString text = decoder(QByteArrayView(data, n));
    if (decoder.hasError())
        return Error{QStringLiteral("text is not valid UTF-8")};
    return text;
}

Result<QString> readText32(Reader &r)
{
    quint32 n;
    const char *data;
    if (!r.u32(n) || !r.bytes(qsizetype(n), data))
        return truncated();
    return strictUtf8(data, qsizetype(n));
}

// The stored float64 must be a finite number that an integer can hold.
Result<qint64> toInteger(double d)
{
    // The upper bound is 2^63, one past the largest qint64, and is excluded; -2^63 fits and is
    // allowed. Converting a double outside this range, or a NaN, would be undefined behaviour.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return Error{QStringLiteral("integer value out of range")};
    return qint64(d); // truncates toward zero
}

// Refuses a count that could not fit in the rest of the frame, before anything is allocated.
Result<quint32> readCount(Reader &r, qsizetype minElementSize)
{
    quint32 n;
    if (!r.u32(n))
        return truncated();
    // Dividing avoids the overflow that multiplying the count could cause. With 20 bytes left and
    // 8-byte elements, a count of 2 passes and 3 is refused. minElementSize must be the smallest
    // encoding of an element, or valid lists would be rejected.
    if (qsizetype(n) > r.remaining() / minElementSize)
        return Error{QStringLiteral("element count exceeds the frame")};
    return n;
}

Result<BoxKey> readKey(Reader &r)
{
    quint8 kind;
    if (!r.u8(kind))
        return truncated();
    if (kind == 0) {
        quint32 integer;
        if (!r.u32(integer))
            return truncated();
        return BoxKey(integer);
    }
    if (kind == 1) {
        quint8 length;
        const char *text;
        if (!r.u8(length) || !r.bytes(length, text))
            return truncated();
        // A one-byte length needs no further range check, as bytes() has already kept it within
        // the frame.
        auto decoded = strictUtf8(text, length);
        if (!decoded)
            return Error{QStringLiteral("key: ") + decoded.error()};
        return BoxKey(std::move(decoded).value());
    }
    return Error{QStringLiteral("unknown key type %1").arg(kind)};
}

Result<BoxValue> readValue(Reader &r, int depth);

// Reads a counted list whose elements have no type byte. readOne must consume one element from the
// same Reader, and its first error discards the whole list.
template <typename T, typename ReadOne> Result<BoxValue> readList(Reader &r, qsizetype minElementSize, ReadOne readOne)
{
    auto count = readCount(r, minElementSize);
    if (!count)
        return count.toError();
    QList<T> list;
    // A count of a million reserves 4096 places; append grows the list beyond that as elements
    // really decode.
    list.reserve(qsizetype(std::min<quint32>(count.value(), MaxReserve)));
    for (quint32 i = 0; i < count.value(); ++i) {
        Result<T> item = readOne();
        if (!item)
            return item.toError();
        list.append(std::move(item).value());
    }
    return BoxValue(std::move(list));
}

Result<BoxValue> readValue(Reader &r, int depth)
{
    // Bounds the recursion, and so the stack, on input from a file. A frame's value starts at
    // depth 0 and items are one deeper, so a number inside 32 nested lists is at depth 32 and
    // passes; inside 33 it is refused.
    if (depth > BoxCodec::MaxNesting)
        return Error{QStringLiteral("lists and maps nested too deeply")};
    quint8 type;
    if (!r.u8(type))
        return truncated();
    auto readF64 = [&r]() -> Result<double> {
        double d;
        if (!r.f64(d))
            return truncated();
        return d;
    };
    switch (Type(type)) {
    case Type::Null:
        return BoxValue();
    case Type::Integer: {
        auto d = readF64();
        if (!d)
            return d.toError();
        auto i = toInteger(d.value());
        if (!i)
            return i.toError();
        return BoxValue(i.value());
    }
    case Type::Double: {
        auto d = readF64();
        if (!d)
            return d.toError();
        // Infinities and NaN are accepted here, unlike for integers.
        return BoxValue(d.value());
    }
    case Type::Bool: {
        quint8 b;
        if (!r.u8(b))
            return truncated();
        // A nonzero byte other than 1 also reads as true.
        return BoxValue(b != 0);
    }
    case Type::Text: {
        auto text = readText32(r);
        if (!text)
            return text.toError();
        return BoxValue(std::move(text).value());
    }
    case Type::Bytes: {
        auto count = readCount(r, 1);
        const char *data;
        if (!count)
            return count.toError();
        if (!r.bytes(count.value(), data))
            return truncated();
        // Copies the bytes, so the value doesn't depend on the frame's buffer.
        return BoxValue(QByteArray(data, qsizetype(count.value())));
    }
    case Type::IntegerList:
        return readList<qint64>(r, 8, [&]() -> Result<qint64> {
            auto d = readF64();
            if (!d)
                return d.toError();
            return toInteger(d.value());
        });
    case Type::DoubleList:
        return readList<double>(r, 8, readF64);
    case Type::BoolList:
        return readList<bool>(r, 1, [&]() -> Result<bool> {
            quint8 b;
            if (!r.u8(b))
                return truncated();
            return b != 0;
        });
    case Type::TextList: {
        // An empty text still takes its 4-byte length, hence the minimum of 4.
        auto count = readCount(r, 4);
        if (!count)
            return count.toError();
        QStringList list;
        list.reserve(qsizetype(std::min<quint32>(count.value(), MaxReserve)));
        for (quint32 i = 0; i < count.value(); ++i) {
            auto text = readText32(r);
            if (!text)
                return text.toError();
            list.append(std::move(text).value());
        }
        return BoxValue(std::move(list));
    }
    case Type::MixedList: {
        // The smallest item is a null, a lone type byte.
        auto count = readCount(r, 1);
        if (!count)
            return count.toError();
        BoxMixedList list;
        list.items.reserve(std::min<quint32>(count.value(), MaxReserve));
        for (quint32 i = 0; i < count.value(); ++i) {
            auto item = readValue(r, depth + 1);
            if (!item)
                return item.toError();
            list.items.push_back(std::move(item).value());
        }
        return BoxValue(std::move(list));
    }
    case Type::Map: {
        // The smallest pair is two nulls, one byte each.
        auto count = readCount(r, 2);
        if (!count)
            return count.toError();
        BoxMap map;
        map.entries.reserve(std::min<quint32>(count.value(), MaxReserve));
        for (quint32 i = 0; i < count.value(); ++i) {
            auto key = readValue(r, depth + 1);
            if (!key)
                return key.toError();
            auto value = readValue(r, depth + 1);
            if (!value)
                return value.toError();
            // Pairs are kept in file order, and duplicate keys are not merged.
            map.entries.push_back({std::move(key).value(), std::move(value).value()});
        }
        return BoxValue(std::move(map));
    }
    case Type::References: {
        // The smallest key is an empty text: a kind byte and a zero length, 2 bytes.
        auto count = readCount(r, 2);
        if (!count)
            return count.toError();
        quint8 n;
        const char *data;
        if (!r.u8(n) || !r.bytes(n, data))
            return truncated();
        auto name = strictUtf8(data, n);
        if (!name)
            return name.toError();
        // The first check still counted the box name as room for keys. With the name consumed, the
        // count is held against what is really left.
        if (qsizetype(count.value()) > r.remaining() / 2)
            return Error{QStringLiteral("element count exceeds the frame")};
        BoxReferences refs{std::move(name).value(), {}};
        refs.keys.reserve(std::min<quint32>(count.value(), MaxReserve));
        for (quint32 i = 0; i < count.value(); ++i) {
            auto key = readKey(r);
            if (!key)
                return key.toError();
            refs.keys.push_back(std::move(key).value());
        }
        return BoxValue(std::move(refs));
    }
    case Type::LocalDateTime: {
        auto d = readF64();
        if (!d)
            return d.toError();
        // The stored number is kept as it is; the first false records that no zone flag was
        // present, so writing the value again adds none.
        return BoxValue(BoxDateTime{d.value(), false, false});
    }
    case Type::BigInt: {
        quint8 n;
        const char *data;
        if (!r.u8(n) || !r.bytes(n, data))
            return truncated();
        const QByteArray digits(data, n);
        const qsizetype start = digits.startsWith('-') ? 1 : 0;
        // Requires at least one digit after the optional sign, so both an empty text and a lone
        // "-" are refused.
        bool valid = digits.size() > start;
        for (qsizetype i = start; valid && i < digits.size(); ++i)
            valid = digits[i] >= '0' && digits[i] <= '9';
        if (!valid)
            return Error{QStringLiteral("large integer is not a decimal number")};
        return BoxValue(BoxBigInt{digits});
    }
    case Type::DateTime: {
        auto d = readF64();
        quint8 utc;
        if (!d)
            return d.toError();
        if (!r.u8(utc))
            return truncated();
        return BoxValue(BoxDateTime{d.value(), true, utc != 0});
    }
    }
    // A value's size is known only through its type, so an unknown one can't be stepped over and
    // the whole decode fails.
    return Error{QStringLiteral("unknown value type %1").arg(type)};
}

} // namespace

// crc32_z takes a size_t length, whereas zlib's plain crc32 takes a 32-bit one.
quint32 BoxCodec::crc32(const char *data, qsizetype length)
{
    return quint32(::crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(length)));
}

// Key or value errors surface here, before a frame exists, so a caller that encodes first can
// refuse a change without having touched anything.
Result<QByteArray> BoxCodec::encodePut(const BoxKey &key, const BoxValue &value)
{
    Writer w;
    w.u32(0); // length, filled in at the end
    if (auto r = writeKey(w, key); !r)
        return r.toError();
    if (auto r = writeValue(w, value); !r)
        return r.toError();
    return finishFrame(w);
}

// Ends the contents right after the key, which is how decodeFrame recognises a deletion.
Result<QByteArray> BoxCodec::encodeDelete(const BoxKey &key)
{
    Writer w;
    w.u32(0);
    if (auto r = writeKey(w, key); !r)
        return r.toError();
    return finishFrame(w);
}

quint32 BoxCodec::intactFrameLength(const char *data, qsizetype available)
{
    if (available < 4)
        return 0;
    const quint32 length = qFromLittleEndian<quint32>(data);
    // The minimum keeps length - 4 from wrapping below zero and makes 0 free to mean a bad frame.
    // The upper limit keeps the checksum read inside the buffer when the last frame was cut short.
    if (length < MinFrameLength || qint64(length) > qint64(available))
        return 0;
    const quint32 stored = qFromLittleEndian<quint32>(data + length - 4);
    return stored == crc32(data, length - 4) ? length : 0;
}

Result<BoxCodec::Frame> BoxCodec::decodeFrame(const char *data, quint32 length)
{
    // Skips the 4 length bytes and leaves out the 4 checksum bytes: of a 13-byte deletion frame
    // the Reader sees the 5 key bytes. A length below 8 would make this size negative.
    Reader r(data + 4, qsizetype(length) - 8);
    auto key = readKey(r);
    if (!key)
        return key.toError();
    Frame frame{std::move(key).value(), std::nullopt};
    if (r.atEnd())
        return frame;
    auto value = readValue(r, 0);
    if (!value)
        return value.toError();
    frame.value = std::move(value).value();
    return frame; // bytes after the value are skipped
}
