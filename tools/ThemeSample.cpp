/*
 * Builds a card of common controls that is meant to be looked at: no signal is connected. Widgets
 * get component and text style roles but no colours or fonts, so the look comes from the theme
 * applied afterwards. The members are plain pointers for the accessors; the Qt parent chain owns
 * the widgets.
 */
#include "ThemeSample.h"

#include "core/theme/KeldTheme.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/Switch.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

ThemeSample::ThemeSample(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass needs this attribute for a style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    // Created without a parent; adding it to the layout at the end makes this widget its owner.
    auto *card = new QFrame;
    Keld::setComponent(card, Keld::Component::card);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    auto *heading = new QLabel(title);
    Keld::setTextStyle(heading, KeldTheme::Text::titleMedium);
    auto *body = new QLabel(QStringLiteral("Assign custom names to your audio devices."));
    Keld::setTextStyle(body, KeldTheme::Text::bodySmall);
    auto *field = new QLineEdit;
    // The field stays empty so that the placeholder colour shows.
    field->setPlaceholderText(QStringLiteral("Enter custom name..."));
    auto *buttons = new QHBoxLayout;
    auto *filled = new QPushButton(QStringLiteral("Rename"));
    Keld::setComponent(filled, Keld::Component::filledButton);
    auto *outlined = new QPushButton(QStringLiteral("Check for Updates"));
    Keld::setComponent(outlined, Keld::Component::outlinedButton);
    buttons->addWidget(filled);
    buttons->addWidget(outlined);
    buttons->addStretch();
    inner->addWidget(heading);
    inner->addWidget(body);
    inner->addWidget(field);
    inner->addLayout(buttons);
    auto *controls = new QHBoxLayout;
    _off = new Switch;
    _on = new Switch;
    _on->setChecked(true);
    _slider = new QSlider(Qt::Horizontal);
    _slider->setRange(0, 30);
    // A third of the way along, so the groove shows on both sides of the handle.
    _slider->setValue(10);
    controls->addWidget(_off);
    controls->addWidget(_on);
    controls->addSpacing(12);
    controls->addWidget(_slider, 1);
    inner->addLayout(controls);
    layout->addWidget(card);
    // Takes up the spare height, keeping the card at the top.
    layout->addStretch();
    _card = card;
}
