#include "ui/widgets/ThemeStyle.h"

#include "core/theme/Contrast.h"
#include "core/theme/KeldTheme.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/ThemeRoles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>
#include <optional>

namespace {

// Set once a widget's font is first styled: the font it had been given
// then, or false if none.
constexpr const char *OwnFont = "keldOwnFont";

using Keld::Component;
using Keld::Tone;

bool isButton(Component component)
{
    return component == Component::filledButton || component == Component::outlinedButton ||
           component == Component::textButton || component == Component::segment;
}

bool paintsBackground(Component component)
{
    switch (component) {
    case Component::card:
    case Component::dialog:
    case Component::surface:
    case Component::topBar:
    case Component::badge:
    case Component::divider:
    case Component::verticalDivider:
    case Component::messageBar:
    case Component::inset:
        return true;
    default:
        return false;
    }
}

// A value no enumerator names (a cast from a number) is no choice at all.
std::optional<ColorRole> knownRole(std::optional<ColorRole> role)
{
    if (role && int(*role) >= 0 && int(*role) < ColorRoleCount)
        return role;
    return std::nullopt;
}

QColor barBackground(const Keld::Look &bar)
{
    return ThemeRoles::color(knownRole(bar.colorRole).value_or(ColorRole::surface));
}

// Text on a message bar: the theme's text on the surface, otherwise black or
// white, whichever reads better on the bar's colour.
QColor barText(const Keld::Look &bar)
{
    const std::optional<ColorRole> role = knownRole(bar.colorRole);
    if (!role || *role == ColorRole::surface)
        return ThemeRoles::textColor(ColorRole::text);
    return Contrast::blackOrWhiteOn(barBackground(bar));
}

QColor withAlpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// Set on a widget built apart from any window while its text waits for
// the scale of the content it will be put in.
constexpr const char *AwaitsParent = "keldAwaitsParent";

// The scale of the nearest widget up to the window that has one; none if
// none has, and then `top` is the topmost widget.
std::optional<double> scaleOf(const QWidget *widget, QWidget *&top)
{
    top = nullptr;
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant scale = w->property(ThemeStyle::ScaleProperty);
        if (scale.isValid())
            return scale.toDouble();
        top = w;
    }
    return std::nullopt;
}

int scaled(int pixelSize, double scale)
{
    return std::max(1, int(std::lround(pixelSize * scale)));
}

// A rounded box on whole pixels: a 1-wide outline lands on the edge pixels.
void box(QPainter *painter, const QRect &rect, const QBrush &fill, const QColor &outline, qreal radius,
         qreal outlineWidth = 1)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal inset = outline.isValid() ? outlineWidth / 2 : 0;
    painter->setPen(outline.isValid() ? QPen(outline, outlineWidth) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->restore();
}

// A drop-down draws its list's entries as menu entries in its own font, the
// content's scaled one; the list opens over the window, like a menu, and
// keeps the system's size.
std::optional<QStyleOptionMenuItem> systemSizedEntry(const QStyleOption *option, const QWidget *widget)
{
    const auto *entry = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!entry || !qobject_cast<const QComboBox *>(widget))
        return std::nullopt;
    QStyleOptionMenuItem copy = *entry;
    copy.font = QApplication::font();
    copy.fontMetrics = QFontMetrics(copy.font);
    return copy;
}

bool isThemedLineEdit(const QWidget *widget)
{
    // A combo box's or spin box's own field is drawn by its owner.
    return qobject_cast<const QLineEdit *>(widget) && widget->parentWidget() &&
           !widget->parentWidget()->inherits("QAbstractSpinBox") && !widget->parentWidget()->inherits("QComboBox");
}

} // namespace

ThemeStyle::ThemeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void ThemeStyle::install()
{
    if (!qobject_cast<ThemeStyle *>(QApplication::style()))
        QApplication::setStyle(new ThemeStyle);
}

void ThemeStyle::scaleText(QWidget *content, double scale)
{
    content->setProperty(ScaleProperty, scale);
    QFont font = QApplication::font();
    font.setPixelSize(scaled(ThemeRoles::theme().textStyle(KeldTheme::Text::bodyMedium).pixelSize, scale));
    content->setFont(font);
}

void ThemeStyle::restyle(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->isWindow() && !widget->windowHandle()) {
            // Qt tells a window of a new palette or font through its native
            // window: one not shown yet would keep the old ones.
            QEvent palette(QEvent::ApplicationPaletteChange), font(QEvent::ApplicationFontChange);
            QCoreApplication::sendEvent(widget, &palette);
            QCoreApplication::sendEvent(widget, &font);
        }
        if (!widget->testAttribute(Qt::WA_WState_Polished))
            continue; // polished when it is first shown
        widget->style()->polish(widget);
        // A drop-down forgets its size on a new font, but not its least
        // size, which its layout keeps to: at 100 % it would stay as tall as
        // it was at 150 %. It forgets both on a change of style.
        if (qobject_cast<QComboBox *>(widget)) {
            QEvent style(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget, &style);
        }
        widget->updateGeometry();
        widget->update();
    }
}

void ThemeStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    const KeldTheme &theme = ThemeRoles::theme();
    // Text takes the roles' text colours: each reads on what it lies on.
    const KeldTheme::TextColours &c = theme.textColours;
    const Keld::Look look = Keld::look(widget);
    const Component component = look.component;

    // Text: a text style, then a colour role, size and weight over it.
    std::optional<int> pixelSize, weight;
    std::optional<QColor> colour;
    if (look.textStyle && int(*look.textStyle) >= 0 && int(*look.textStyle) < KeldTheme::TextStyleCount) {
        const KeldTheme::TextStyle &style = theme.textStyle(*look.textStyle);
        pixelSize = style.pixelSize;
        weight = style.weight;
        colour = c[style.role];
    }
    if (const std::optional<ColorRole> role = knownRole(look.colorRole); role && component != Component::messageBar)
        colour = c[*role];
    if (look.textSize)
        pixelSize = look.textSize;
    if (look.weight)
        weight = int(*look.weight);
    const bool underline = component == Component::link;
    if (component == Component::badge) {
        colour = c.onAccentTint;
        weight = 600;
        pixelSize = theme.textStyle(KeldTheme::Text::labelMedium).pixelSize;
        widget->setContentsMargins(8, 2, 8, 2);
    } else if (component == Component::topBar) {
        colour = c[ColorRole::text];
    } else if (component == Component::messageBar) {
        colour = barText(look);
    } else if (component == Component::link) {
        colour = c[ColorRole::accent];
    }
    // Menus and a drop-down's list open over the window: they keep the
    // system's text size, whatever the window's scale.
    const QWidget *parent = widget->parentWidget();
    if (widget->inherits("QMenu") || widget->inherits("QComboBoxPrivateContainer") ||
        (parent && parent->inherits("QComboBoxPrivateContainer")))
        widget->setFont(QApplication::font());
    else if (pixelSize || weight || underline) {
        // A family the widget was given (the log's monospace) stays; the
        // theme's font is the rest's, and may change.
        if (!widget->property(OwnFont).isValid())
            widget->setProperty(OwnFont,
                                widget->testAttribute(Qt::WA_SetFont) ? QVariant(widget->font()) : QVariant(false));
        QFont font = QApplication::font();
        if (const QVariant own = widget->property(OwnFont); own.typeId() == QMetaType::QFont) {
            const QFont given = own.value<QFont>();
            font.setFamilies(given.families());
            font.setStyleHint(given.styleHint());
        }
        QWidget *top = nullptr;
        const std::optional<double> scale = scaleOf(widget, top);
        // Polished before it was put in the content (a card's label shown
        // while the card is being built): its text takes the content's scale
        // once the widget it is built in is put there.
        if (!scale && top && !top->parentWidget() && !top->property(AwaitsParent).isValid()) {
            top->setProperty(AwaitsParent, true);
            top->installEventFilter(this);
        }
        font.setPixelSize(
            scaled(pixelSize.value_or(theme.textStyle(KeldTheme::Text::bodyMedium).pixelSize), scale.value_or(1.0)));
        if (weight)
            font.setWeight(QFont::Weight(*weight));
        font.setUnderline(underline);
        widget->setFont(font);
    }

    // Buttons: their label in the component's colour, or the bar's they lie on.
    if (isButton(component) && qobject_cast<QPushButton *>(widget)) {
        const Tone tone = look.tone;
        if (const Keld::Look bar = Keld::look(parent); bar.component == Component::messageBar)
            colour = barText(bar);
        else if (component == Component::filledButton)
            colour = tone == Tone::danger ? c.onDanger : c.onAccent;
        else if (component == Component::segment)
            colour = c[ColorRole::text];
        else if (tone == Tone::danger)
            colour = c[ColorRole::danger];
        else
            colour = c[ColorRole::accent];
    }
    const bool transparent = component == Component::transparentItemView;
    if (colour || transparent) {
        QPalette palette;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (colour)
                for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                    palette.setColor(group, r, *colour);
            if (transparent)
                for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base})
                    palette.setColor(group, r, Qt::transparent);
        }
        widget->setPalette(palette);
    }
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget); area && transparent)
        area->viewport()->setAutoFillBackground(false);

    if (paintsBackground(component) || qobject_cast<QDialog *>(widget))
        widget->setAttribute(Qt::WA_StyledBackground);
    // What lies in a card or dialog stays inside its outline.
    if ((component == Component::card || component == Component::dialog) && widget->contentsMargins().isNull())
        widget->setContentsMargins(1, 1, 1, 1);
    if (component == Component::inset && widget->contentsMargins().isNull())
        widget->setContentsMargins(12, 12, 12, 12);
    if (isThemedLineEdit(widget))
        static_cast<QLineEdit *>(widget)->setTextMargins(7, 5, 7, 5);
}

bool ThemeStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ParentChange && watched->property(AwaitsParent).isValid()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->parentWidget()) {
            widget->removeEventFilter(this);
            widget->setProperty(AwaitsParent, QVariant());
            restyle(widget);
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const KeldTheme &theme = ThemeRoles::theme();
    const KeldThemeExtension &c = theme.extension;
    switch (element) {
    case PE_Widget: {
        const Keld::Look look = Keld::look(widget);
        switch (look.component) {
        case Component::card:
            box(painter, option->rect, theme.cardColor, c[ColorRole::border], 8);
            return;
        case Component::dialog:
            box(painter, option->rect, c[ColorRole::surface], c[ColorRole::border], 12);
            return;
        case Component::surface:
            painter->fillRect(option->rect, c[ColorRole::surface]);
            return;
        case Component::topBar:
            painter->fillRect(option->rect, c[ColorRole::background]);
            return;
        case Component::divider:
        case Component::verticalDivider:
            painter->fillRect(option->rect, theme.dividerColor);
            return;
        case Component::badge:
            box(painter, option->rect, withAlpha(c[ColorRole::accent], KeldTheme::BadgeTint), QColor(), 8);
            return;
        case Component::messageBar: {
            // A bar in the surface colour floats over cards of that colour.
            const bool onSurface = knownRole(look.colorRole).value_or(ColorRole::surface) == ColorRole::surface;
            box(painter, option->rect, barBackground(look), onSurface ? c[ColorRole::border] : QColor(), 6);
            return;
        }
        case Component::inset: {
            // Outlined where the page's colour is the panel's (high contrast).
            const QColor inset = c[ColorRole::background];
            box(painter, option->rect, inset, inset == c[ColorRole::surface] ? c[ColorRole::border] : QColor(), 8);
            return;
        }
        default:
            break;
        }
        if (qobject_cast<const QDialog *>(widget)) {
            box(painter, option->rect, c[ColorRole::surface], c[ColorRole::border], 0);
            return;
        }
        break;
    }
    case PE_PanelLineEdit:
        if (isThemedLineEdit(widget)) {
            const bool focused = option->state & State_HasFocus;
            box(painter, option->rect, c[ColorRole::surface], focused ? c[ColorRole::accent] : c[ColorRole::border], 6,
                focused ? 2 : 1);
            return;
        }
        break;
    case PE_FrameLineEdit:
        if (isThemedLineEdit(widget))
            return; // the panel has it
        break;
    case PE_PanelTipLabel:
        box(painter, option->rect, c[ColorRole::surface], c[ColorRole::border], 0);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    const Keld::Look look = Keld::look(widget);
    if (element == CE_PushButtonBevel && isButton(look.component)) {
        const KeldTheme &theme = ThemeRoles::theme();
        const KeldThemeExtension &c = theme.extension;
        const bool on = option->state & State_On;
        const QColor toned = look.tone == Tone::danger   ? c[ColorRole::danger]
                             : look.tone == Tone::accent ? c[ColorRole::accent]
                                                         : QColor();
        if (look.component == Component::filledButton)
            box(painter, option->rect, look.tone == Tone::danger ? c[ColorRole::danger] : theme.scheme.primary,
                QColor(), 6);
        else if (look.component == Component::outlinedButton)
            box(painter, option->rect,
                on ? QBrush(withAlpha(c[ColorRole::accent], KeldTheme::CheckedTint)) : QBrush(Qt::NoBrush),
                toned.isValid() ? toned : c[ColorRole::border], 6);
        else if (look.component == Component::segment)
            box(painter, option->rect,
                on ? QBrush(withAlpha(c[ColorRole::accent], KeldTheme::ChosenSegmentTint)) : QBrush(Qt::NoBrush),
                c[ColorRole::border], 0);
        return; // a text button has no box
    }
    // An outlined button that is on lies on the accent's tint: an accent label
    // takes the accent's colour for that tint.
    if (element == CE_PushButtonLabel && look.component == Component::outlinedButton && (option->state & State_On))
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const KeldTheme::TextColours &text = ThemeRoles::theme().textColours;
            if (button->palette.color(QPalette::ButtonText) == text[ColorRole::accent]) {
                QStyleOptionButton onTint = *button;
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    onTint.palette.setColor(group, QPalette::ButtonText, text.onAccentTint);
                QProxyStyle::drawControl(element, &onTint, painter, widget);
                return;
            }
        }
    if (element == CE_MenuItem)
        if (const std::optional<QStyleOptionMenuItem> entry = systemSizedEntry(option, widget)) {
            QProxyStyle::drawControl(element, &*entry, painter, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const KeldTheme &theme = ThemeRoles::theme();
    if (control == CC_Slider && slider && slider->orientation == Qt::Horizontal) {
        // A thin groove, filled up to the handle; the handle ringed by the card.
        const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
        const QRect groove(option->rect.left(), option->rect.center().y() - 1, option->rect.width(), 4);
        box(painter, groove, theme.controls.groove, QColor(), 2);
        box(painter, QRect(groove.left(), groove.top(), handle.center().x() - groove.left(), groove.height()),
            theme.controls.handle, QColor(), 2);
        box(painter, handle, theme.controls.handle, theme.cardColor, handle.height() / 2.0, 2);
        return;
    }
    if (control == CC_ScrollBar && slider) {
        const KeldThemeExtension &c = theme.extension;
        painter->fillRect(option->rect, withAlpha(c[ColorRole::border], 0.2));
        box(painter, subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget),
            withAlpha(c[ColorRole::muted], 0.4), QColor(), 4);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                 const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    // No arrows: the groove is the whole bar.
    const QRect all = option->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? all.width() : all.height();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
    handle = std::clamp(handle, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
    const int start =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
    auto along = [&](int from, int size) {
        return horizontal ? QRect(all.left() + from, all.top(), size, all.height())
                          : QRect(all.left(), all.top() + from, all.width(), size);
    };
    switch (sub) {
    case SC_ScrollBarGroove:
        return all;
    case SC_ScrollBarSlider:
        return along(start, handle);
    case SC_ScrollBarSubPage:
        return along(0, start);
    case SC_ScrollBarAddPage:
        return along(start + handle, length - start - handle);
    default:
        return {};
    }
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_SliderLength:
    case PM_SliderThickness:
    case PM_SliderControlThickness:
        return 18; // a 14-wide handle in a ring of 2
    case PM_ScrollBarExtent:
        return 10;
    case PM_ScrollBarSliderMin:
        return 24;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                   const QWidget *widget) const
{
    const Component component = Keld::component(widget);
    if (type == CT_PushButton && isButton(component)) {
        const int across = component == Component::textButton ? 12 : component == Component::segment ? 14 : 16;
        const int outline = component == Component::outlinedButton || component == Component::segment ? 1 : 0;
        return contents + QSize(2 * (across + outline), 2 * (8 + outline));
    }
    if (type == CT_MenuItem)
        if (const std::optional<QStyleOptionMenuItem> entry = systemSizedEntry(option, widget))
            return QProxyStyle::sizeFromContents(type, &*entry, contents, widget);
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}
