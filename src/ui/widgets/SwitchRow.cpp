/*
 * Lays out two wrapping labels beside a switch and turns clicks into toggleRequested, leaving the
 * shown value alone. Whoever handles the signal must call setOn() for the switch to change. Clicks
 * reach the signal by two paths: the switch's own clicked, and a mouse release on the rest of the
 * row.
 */
#include "ui/widgets/SwitchRow.h"

#include "ui/widgets/Keld.h"
#include "ui/widgets/Switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SwitchRow::SwitchRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title);
    Keld::setTextStyle(titleLabel, KeldTheme::Text::bodyMedium);
    Keld::setColorRole(titleLabel, ColorRole::text);
    titleLabel->setWordWrap(true); // at a large text scale
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setWordWrap(true);
    Keld::setTextSize(subtitleLabel, 12);
    Keld::setColorRole(subtitleLabel, ColorRole::muted);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    _switch = new Switch;
    _switch->setAccessibleName(title);
    _switch->setAccessibleDescription(subtitle);
    layout->addWidget(_switch);
    setCursor(Qt::PointingHandCursor);
    // The switch itself doesn't flip: it shows the value once it is stored.
    connect(_switch, &Switch::clicked, this, [this](bool checked) {
        // The button has already flipped when clicked arrives, so this puts the old value back
        // first. setChecked() doesn't emit clicked, so this can't loop.
        _switch->setChecked(!checked);
        emit toggleRequested(checked);
    });
}

bool SwitchRow::isOn() const
{
    return _switch->isChecked();
}

void SwitchRow::setOn(bool on)
{
    _switch->setChecked(on);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget that took the press also gets a release outside it, so dragging off the row
    // cancels the request.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit toggleRequested(!_switch->isChecked());
    QWidget::mouseReleaseEvent(event);
}
