/*
 * Resolves a typed name to devices, and builds the shell command that names a device back. The
 * lookup folds the wanted text and the names alike, tries one kind of name at a time over the
 * whole list, and turns to prefixes only when no exact match exists. switchCommand runs that same
 * lookup on the name it means to print, so the two must keep agreeing.
 */
#include "models/DeviceLookup.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

QString folded(const QString &text)
{
    // Composed first, so an e followed by a combining acute equals the single accented letter.
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

using NameOf = std::function<QString(const AudioDevice &)>;

const std::array<NameOf, 3> &namesInOrder()
{
    static const std::array<NameOf, 3> names{
        [](const AudioDevice &d) { return d.isRenamed() ? *d.customName() : QString(); },
        [](const AudioDevice &d) { return d.systemName(); },
        [](const AudioDevice &d) { return d.id(); },
    };
    return names;
}

DeviceLookup outcomeOf(QList<AudioDevice> matches)
{
    if (matches.isEmpty())
        return {};
    const auto outcome = matches.size() == 1 ? DeviceLookup::Outcome::found : DeviceLookup::Outcome::ambiguous;
    return {outcome, std::move(matches)};
}

// In double quotes where nothing in it means more there, else in single quotes.
QString shellQuoted(QString word)
{
    const bool plain = std::none_of(word.cbegin(), word.cend(), [](QChar c) {
        return c == u'"' || c == u'$' || c == u'`' || c == u'\\' || c == u'!';
    });
    if (plain)
        return QLatin1Char('"') + word + QLatin1Char('"');
    // Each single quote closes the string, adds an escaped quote and reopens it: it's $5 becomes
    // 'it'\''s $5'.
    return QLatin1Char('\'') + word.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace

QString DeviceLookup::switchCommand(const AudioDevice &device, const QList<AudioDevice> &devices)
{
    QList<AudioDevice> sameType;
    for (const AudioDevice &d : devices)
        if (d.type() == device.type())
            sameType << d;
    QString name = device.displayName();
    const DeviceLookup found = find(sameType, name);
    // If another device was renamed "Speakers", that custom name wins over this one's system name
    // "Speakers", so the id is printed instead.
    if (found.outcome != Outcome::found || found.matches.first().id() != device.id())
        name = device.id();
    QString command = QStringLiteral("sonalyn default ");
    if (device.type() == AudioDeviceType::input)
        command += QStringLiteral("--input ");
    // The shell strips the quotes, so they would not keep a name such as "-10 dB" from looking
    // like an option.
    if (name.startsWith(u'-'))
        command += QStringLiteral("-- ");
    return command + shellQuoted(name);
}

bool DeviceLookup::sameName(const QString &a, const QString &b)
{
    return folded(a) == folded(b);
}

DeviceLookup DeviceLookup::find(const QList<AudioDevice> &devices, const QString &name)
{
    const QString wanted = folded(name);
    // An empty text would be a prefix of every name.
    if (wanted.isEmpty())
        return {};
    for (const NameOf &nameOf : namesInOrder()) {
        QList<AudioDevice> exact;
        for (const AudioDevice &device : devices)
            if (const QString n = nameOf(device); !n.isEmpty() && folded(n) == wanted)
                exact << device;
        if (!exact.isEmpty())
            return outcomeOf(std::move(exact));
    }
    QList<AudioDevice> prefixed;
    for (const AudioDevice &device : devices)
        for (const NameOf &nameOf : namesInOrder())
            if (folded(nameOf(device)).startsWith(wanted)) {
                prefixed << device;
                // One hit is enough; going on could list a device twice and make it look
                // ambiguous.
                break;
            }
    return outcomeOf(std::move(prefixed));
}
