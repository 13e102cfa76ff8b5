#pragma once

#include "services/UpdatePrompter.h"

class Tray;
class UrlOpener;

// Tells of updates with a message bar or the update dialog at a widget; a
// message for a hidden window also comes as a tray notification.
class WidgetUpdatePrompter final : public UpdatePrompter
{
public:
    WidgetUpdatePrompter(UrlOpener &opener, Tray &tray)
        : _opener(opener)
        , _tray(tray)
    {}

    bool isShown(QObject *place) const override;
    void showMessage(QObject *place, const Message &message, std::optional<QUrl> download) override;
    void showUpdateDialog(QObject *place, const UpdateInfo &info, const QString &currentVersion) override;

private:
    UrlOpener &_opener;
    Tray &_tray;
};
