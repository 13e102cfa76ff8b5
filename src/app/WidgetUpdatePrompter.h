#pragma once

#include "services/UpdatePrompter.h"

class UrlOpener;

// Tells of updates with a message bar or the update dialog at a widget.
class WidgetUpdatePrompter final : public UpdatePrompter
{
public:
    explicit WidgetUpdatePrompter(UrlOpener &opener)
        : _opener(opener)
    {}

    bool isShown(QObject *place) const override;
    void showMessage(QObject *place, const Message &message, std::optional<QUrl> download) override;
    void showUpdateDialog(QObject *place, const UpdateInfo &info, const QString &currentVersion) override;

private:
    UrlOpener &_opener;
};
