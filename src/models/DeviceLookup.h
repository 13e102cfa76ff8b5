#pragma once

#include "models/AudioDevice.h"

#include <QList>
#include <QString>

// Finds a device by what a person calls it on a command line. A name is
// matched, ignoring case (and how its accents are composed), first exactly
// against the custom names, then the system names, then the ids; the first
// of these with a match decides. Failing that, a prefix of any of the three
// names is enough when it leads to one device only.
struct DeviceLookup
{
    enum class Outcome { found, none, ambiguous };

    Outcome outcome = Outcome::none;
    QList<AudioDevice> matches; // the one found, or the candidates

    static DeviceLookup find(const QList<AudioDevice> &devices, const QString &name);
    // Whether `find` takes the two for one name.
    static bool sameName(const QString &a, const QString &b);

    // The command line that makes `device` the default, quoted for the shell
    // and ready for a desktop's shortcut settings: by the name shown where
    // that finds it alone among `devices`, else by its id.
    static QString switchCommand(const AudioDevice &device, const QList<AudioDevice> &devices);
};
