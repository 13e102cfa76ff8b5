#include "ui/widgets/UpdateDialog.h"

#include "services/UpdatePrompter.h"
#include "ui/widgets/Icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor Background(0x1E, 0x1E, 0x2E);
const QColor Blue(0x58, 0xA6, 0xFF);
const QColor Grey(0x8B, 0x94, 0x9E);
const QColor NotesBox(0x16, 0x1B, 0x22);

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText); // version and notes come from the server
    label->setWordWrap(true);
    return label;
}
} // namespace

UpdateDialog::UpdateDialog(QWidget *anyWidget, const UpdateInfo &info, const QString &currentVersion,
                           std::function<void()> onDownload)
    : OverlayDialog(anyWidget)
{
    panel()->setObjectName(QStringLiteral("updateDialog"));
    panel()->setStyleSheet(
        QStringLiteral("QFrame#updateDialog { background: %1; border: none; border-radius: 12px; }"
                       "QLabel { background: transparent; border: none; }"
                       "QLabel#title { color: white; font-size: 20px; }"
                       "QLabel#latest { color: %2; font-size: 22px; font-weight: 700; }"
                       "QLabel#current { color: %3; }"
                       "QLabel#notes { color: %3; background: %4; border-radius: 8px; padding: 12px; }"
                       "QPushButton#later { color: %3; background: transparent; border: none; padding: 8px 16px; }"
                       "QPushButton#download { color: black; background: %2; border: none; border-radius: 6px; "
                       "padding: 8px 16px; }")
            .arg(Background.name(), Blue.name(), Grey.name(), NotesBox.name()));

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(Icons::fixedIcon(Icon::systemUpdate, Blue).pixmap(QSize(24, 24)));
    auto *title = new QLabel(QStringLiteral("Update Available"));
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    panelLayout()->addLayout(titleRow);

    _latest = plainLabel(QStringLiteral("Sonalyn v") + info.latestVersion);
    _latest->setObjectName(QStringLiteral("latest"));
    panelLayout()->addWidget(_latest);
    _current = plainLabel(QStringLiteral("Current: v") + currentVersion);
    _current->setObjectName(QStringLiteral("current"));
    panelLayout()->addWidget(_current);
    if (!info.releaseNotes.isEmpty()) {
        _notes = plainLabel(info.releaseNotes);
        _notes->setObjectName(QStringLiteral("notes"));
        panelLayout()->addWidget(_notes);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    _later = new QPushButton(QStringLiteral("Later"));
    _later->setObjectName(QStringLiteral("later"));
    connect(_later, &QPushButton::clicked, this, &OverlayDialog::reject);
    _download = new QPushButton(Icons::fixedIcon(Icon::download, Qt::black), QStringLiteral("Download"));
    _download->setObjectName(QStringLiteral("download"));
    connect(_download, &QPushButton::clicked, this, [this, onDownload = std::move(onDownload)] {
        accept();
        if (onDownload)
            onDownload();
    });
    buttons->addWidget(_later);
    buttons->addWidget(_download);
    panelLayout()->addLayout(buttons);
}
