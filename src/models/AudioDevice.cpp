/*
 * Checks names, makes the ids devices are known by and produces changed copies of a record. An id
 * is a prefix for system and direction followed by nameHash put through hashMagnitude, and
 * typeOfId reads the direction back from that prefix alone. The copying methods duplicate the
 * whole record and alter one member, so the id stays the same through a rename.
 */
#include "models/AudioDevice.h"

#include <QCoreApplication>

AudioDevice::AudioDevice(QString id, QString systemName, std::optional<QString> customName, AudioDeviceType type,
                         bool isDefault, QString detectionMethod)
    : _id(std::move(id))
    , _systemName(std::move(systemName))
    , _customName(std::move(customName))
    , _type(type)
    , _isDefault(isDefault)
    , _detectionMethod(std::move(detectionMethod))
{}

std::optional<QString> AudioDevice::textFault(QStringView text)
{
    // Padded to four hex digits, so a tab is shown as U+0009.
    const auto code = [](char16_t u) { return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A high half directly followed by a low half is one valid character, so both units are
        // skipped. A high half at the very end fails the bounds test and falls through to the
        // surrogate fault below.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return QCoreApplication::translate("AudioDevice", "is not valid text (half of a surrogate pair alone, %1)")
                .arg(code(u));
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return QCoreApplication::translate("AudioDevice", "holds a control character (%1)").arg(code(u));
        if (u == 0x2028 || u == 0x2029)
            return QCoreApplication::translate("AudioDevice", "holds a line break (%1)").arg(code(u));
    }
    return std::nullopt;
}

QList<AudioDevice> AudioDevice::placeholders()
{
    return {AudioDevice(QStringLiteral("stub-output-default"), QStringLiteral("Default Output Device"), std::nullopt,
                        AudioDeviceType::output, true, QString(PlaceholderMethod)),
            AudioDevice(QStringLiteral("stub-input-default"), QStringLiteral("Default Input Device"), std::nullopt,
                        AudioDeviceType::input, true, QString(PlaceholderMethod))};
}

bool AudioDevice::isPlaceholderId(QStringView id)
{
    // These texts repeat the ids given in placeholders(), so the two must change together.
    return id == QLatin1StringView("stub-output-default") || id == QLatin1StringView("stub-input-default");
}

AudioDevice AudioDevice::withSystemDetails(SystemDetails details) const
{
    AudioDevice copy = *this;
    copy._details = std::move(details);
    return copy;
}

quint64 AudioDevice::nameHash(const QString &text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : text.toUtf8()) {
        // The XOR comes before the multiplication, as FNV-1a requires, and the product wraps
        // modulo 2^64. The cast keeps a byte of 0x80 or more from being sign-extended into the
        // upper bits where char is signed.
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

QString AudioDevice::hashMagnitude(quint64 hash)
{
    // Negating in unsigned arithmetic: -2^63 has no signed counterpart.
    const bool negative = (hash >> 63) != 0;
    // With all bits set (-1), ~hash + 1 gives 1; with only the top bit set it gives
    // 9223372036854775808.
    return QString::number(negative ? ~hash + 1 : hash);
}

QString AudioDevice::idFor(AudioDeviceType type, const QString &systemName)
{
    const QString prefix = type == AudioDeviceType::output ? QStringLiteral("macos-out-") : QStringLiteral("macos-in-");
    return prefix + hashMagnitude(nameHash(systemName));
}

QString AudioDevice::linuxIdFor(AudioDeviceType type, const QString &nodeName)
{
    const QString prefix = type == AudioDeviceType::output ? QStringLiteral("linux-out-") : QStringLiteral("linux-in-");
    return prefix + hashMagnitude(nameHash(nodeName));
}

AudioDeviceType AudioDevice::typeOfId(QStringView id)
{
    return id.startsWith(u"macos-in-") || id.startsWith(u"linux-in-") ? AudioDeviceType::input
                                                                      : AudioDeviceType::output;
}

AudioDevice AudioDevice::copyWith(const QString &customName) const
{
    AudioDevice copy = *this;
    copy._customName = customName;
    return copy;
}

AudioDevice AudioDevice::clearCustomName() const
{
    AudioDevice copy = *this;
    copy._customName.reset();
    return copy;
}
