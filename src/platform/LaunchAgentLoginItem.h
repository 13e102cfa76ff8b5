#pragma once

#include "platform/LoginItem.h"

// A per-user LaunchAgent, ~/Library/LaunchAgents/com.nimbrel.sonalyn.plist,
// as macOS reads them at log-in.
class LaunchAgentLoginItem final : public LoginItem
{
public:
    explicit LaunchAgentLoginItem(QString program);

    Result<> setEnabled(bool enabled) override;
    QString entryPath() const override;

    // The property list that starts `program` at load.
    static QByteArray entryText(const QString &program);

private:
    QString _program;
};
