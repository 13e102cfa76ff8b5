/*
 * Shows update news at a widget passed in as a plain QObject, and opens the download through the
 * URL opener when the user asks for it. What is no widget counts as not shown and gets neither
 * message nor dialog.
 */
#include "app/WidgetUpdatePrompter.h"

#include "platform/Tray.h"
#include "platform/UrlOpener.h"
#include "services/UpdateService.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/UpdateDialog.h"

#include <QWidget>

bool WidgetUpdatePrompter::isShown(QObject *place) const
{
    auto *widget = qobject_cast<QWidget *>(place);
    return widget && widget->isVisible();
}

void WidgetUpdatePrompter::showMessage(QObject *place, const Message &message, std::optional<QUrl> download)
{
    // The callback can run long after this call returns, so it captures the opener's address and a
    // copy of the URL, not `this` or the parameters.
    UrlOpener *opener = &_opener;
    MessageBar::Options options;
    options.actionLabel = message.actionLabel;
    options.duration = message.duration;
    options.persist = message.persist;
    options.onAction = [opener, download] {
        if (download)
            opener->open(*download); // not awaited; its answer changes nothing
    };
    auto *widget = qobject_cast<QWidget *>(place);
    if (!widget)
        return;
    MessageBar::show(widget, message.text, std::move(options));
    // The bar waits in the hidden window; the tray says it once.
    if (!widget->isVisible())
        _tray.showMessage(QStringLiteral("Sonalyn"), message.text);
}

void WidgetUpdatePrompter::showUpdateDialog(QObject *place, const UpdateInfo &info, const QString &currentVersion)
{
    auto *widget = qobject_cast<QWidget *>(place);
    if (!widget)
        return;
    UrlOpener *opener = &_opener;
    // The URL in the update's data is not opened as it came: when this check yields none, the
    // dialog's action does nothing.
    const std::optional<QUrl> download = UpdateService::safeDownloadUrl(info.downloadUrl);
    auto *dialog = new UpdateDialog(widget, info, currentVersion, [opener, download] {
        if (download)
            opener->open(*download);
    });
    dialog->open();
}
