#pragma once

#include "platform/LoginItem.h"

// An XDG autostart entry, sonalyn.desktop in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart), as Linux desktops read them at log-in.
class XdgLoginItem final : public LoginItem
{
public:
    explicit XdgLoginItem(QString program);

    Result<> setEnabled(bool enabled) override;
    QString entryPath() const override;

    // The desktop entry that starts `program`.
    static QByteArray entryText(const QString &program);
    // `program` as the one word of an Exec key, quoted and escaped as
    // desktop entries require.
    static QString execWord(const QString &program);

private:
    QString _program;
};
