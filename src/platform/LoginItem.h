#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The system's list of programs started when the user logs in: one entry
// for this program, added or removed.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // Adds (true) or removes (false) the entry; fails with the reason when
    // it can't be written or removed. Removing an absent entry succeeds.
    virtual Result<> setEnabled(bool enabled) = 0;
    // Where the entry is, or empty when the system names no folder for it.
    virtual QString entryPath() const = 0;

    // The kind this system reads, starting `program` (an absolute path).
    static std::unique_ptr<LoginItem> forThisSystem(const QString &program);

    // What the entry passes: started so, the program stays in the tray when
    // there is one. Nothing else uses it.
    static constexpr const char *AtLoginOption = "--at-login";

protected:
    // Writes the whole file or nothing, making its folder first.
    static Result<> writeEntry(const QString &path, const QByteArray &contents);
    static Result<> removeEntry(const QString &path);
};
