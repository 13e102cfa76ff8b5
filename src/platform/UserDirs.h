#pragma once

#include <QString>

// The per-user folders the program keeps its files in.
class UserDirs final
{
public:
    // The user's documents folder; empty when the system names none.
    static QString documentsDir();
    // The application-support folder with the bundle identifier appended
    // (~/Library/Application Support/com.nimbrel.sonalyn on macOS, the XDG
    // data home on Linux); empty when the system names none.
    static QString appSupportDir();

    static constexpr const char *BundleIdentifier = "com.nimbrel.sonalyn";
};
