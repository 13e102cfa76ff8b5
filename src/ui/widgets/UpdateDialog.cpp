/*
 * Builds the update dialog once, top to bottom: a title row, the offered version, the running
 * version, the release notes if there are some, then the buttons. Looks are only requested through
 * Keld, for the style to draw. Later ends in reject(); Download ends in accept() followed by the
 * caller's callback.
 */
#include "ui/widgets/UpdateDialog.h"

#include "services/UpdatePrompter.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/Keld.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label starts without a parent, so the caller must add it to a layout, which hands it to the
// panel.
QLabel *plainLabel(const QString &text, ColorRole color)
{
    auto *label = new QLabel(text);
    Keld::setColorRole(label, color);
    // Under QLabel's default, AutoText, notes that look like HTML would be rendered as markup.
    label->setTextFormat(Qt::PlainText); // version and notes come from the server
    label->setWordWrap(true);
    return label;
}
} // namespace

// The labels keep their own text, so info and currentVersion need not outlive this call.
UpdateDialog::UpdateDialog(QWidget *anyWidget, const UpdateInfo &info, const QString &currentVersion,
                           std::function<void()> onDownload)
    : OverlayDialog(anyWidget)
{
    panel()->setObjectName(QStringLiteral("updateDialog"));

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(tr("Update Available"));
    title->setObjectName(QStringLiteral("title"));
    Keld::setColorRole(title, ColorRole::text);
    Keld::setTextSize(title, 20);
    // Drawn once: the dialog covers the window, so the theme can't change under it.
    auto *icon = new QLabel;
    icon->setPixmap(Icons::icon(Icon::systemUpdate, ColorRole::accent).pixmap(QSize(24, 24)));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    panelLayout()->addLayout(titleRow);

    // The v is added here: 2.0 shows as "Sonalyn v2.0", while v2.0 would show as "Sonalyn vv2.0".
    _latest = plainLabel(tr("Sonalyn v%1").arg(info.latestVersion), ColorRole::accent);
    _latest->setObjectName(QStringLiteral("latest"));
    Keld::setTextSize(_latest, 22);
    Keld::setWeight(_latest, Keld::Weight::bold);
    panelLayout()->addWidget(_latest);
    _current = plainLabel(tr("Current: v%1").arg(currentVersion), ColorRole::muted);
    _current->setObjectName(QStringLiteral("current"));
    panelLayout()->addWidget(_current);
    // Empty notes get no label, which would otherwise leave an empty inset box.
    if (!info.releaseNotes.isEmpty()) {
        // On the page's colour, set off from the panel.
        _notes = plainLabel(info.releaseNotes, ColorRole::text);
        _notes->setObjectName(QStringLiteral("notes"));
        Keld::setComponent(_notes, Keld::Component::inset);
        panelLayout()->addWidget(_notes);
    }

    auto *buttons = new QHBoxLayout;
    // The stretch comes first, so it pushes both buttons to the row's far end.
    buttons->addStretch();
    _later = new QPushButton(tr("Later"));
    _later->setObjectName(QStringLiteral("later"));
    Keld::setComponent(_later, Keld::Component::textButton);
    connect(_later, &QPushButton::clicked, this, &OverlayDialog::reject);
    _download = new QPushButton(Icons::onAccentIcon(Icon::download), tr("Download"));
    _download->setObjectName(QStringLiteral("download"));
    Keld::setComponent(_download, Keld::Component::filledButton);
    // The connection owns the moved callback and ends with the dialog, its context object. Calling
    // an empty std::function would throw, so without a callback the button only closes the dialog.
    connect(_download, &QPushButton::clicked, this, [this, onDownload = std::move(onDownload)] {
        accept();
        if (onDownload)
            onDownload();
    });
    buttons->addWidget(_later);
    buttons->addWidget(_download);
    panelLayout()->addLayout(buttons);
}
