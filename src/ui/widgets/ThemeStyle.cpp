#include "ui/widgets/ThemeStyle.h"

#include "core/theme/KeldTheme.h"
#include "ui/widgets/ThemeRoles.h"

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

QString roleOf(const QWidget *widget)
{
    return widget ? widget->property(KeldTheme::RoleProperty).toString() : QString();
}

bool isButtonRole(const QString &role)
{
    return role == QLatin1String("filled") || role == QLatin1String("outlined") || role == QLatin1String("text") ||
           role == QLatin1String("segment");
}

bool paintsBackground(const QString &role)
{
    static const QStringList roles{
        QStringLiteral("card"),  QStringLiteral("dialog"),  QStringLiteral("surface"),        QStringLiteral("topBar"),
        QStringLiteral("badge"), QStringLiteral("divider"), QStringLiteral("verticalDivider")};
    return roles.contains(role);
}

QColor withAlpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// The scale of the nearest widget up to the window that has one.
double scaleOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant scale = w->property(ThemeStyle::ScaleProperty);
        if (scale.isValid())
            return scale.toDouble();
    }
    return 1.0;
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
        widget->updateGeometry();
        widget->update();
    }
}

void ThemeStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    const KeldTheme &theme = ThemeRoles::theme();
    const KeldThemeExtension &c = theme.extension;
    const QString role = roleOf(widget);

    // Text: a text style, then a colour role, size and weight over it.
    std::optional<int> pixelSize, weight;
    std::optional<QColor> colour;
    const QString textStyle = widget->property(KeldTheme::TextProperty).toString();
    for (int i = 0; !textStyle.isEmpty() && i < KeldTheme::TextStyleCount; ++i) {
        if (textStyle != QLatin1String(KeldTheme::textStyleName(KeldTheme::Text(i))))
            continue;
        const KeldTheme::TextStyle &style = theme.textStyles[size_t(i)];
        pixelSize = style.pixelSize;
        weight = style.weight;
        colour = style.color;
    }
    const QString colourName = widget->property(KeldTheme::ColorProperty).toString();
    for (const ColorRoleName &r : colorRoles)
        if (colourName == QLatin1String(r.name))
            colour = c[r.role];
    bool sizeOk = false;
    if (const int size = widget->property("keldSize").toInt(&sizeOk); sizeOk)
        pixelSize = size;
    const QString weightName = widget->property("keldWeight").toString();
    if (weightName == QLatin1String("semibold"))
        weight = 600;
    else if (weightName == QLatin1String("bold"))
        weight = 700;
    if (role == QLatin1String("badge")) {
        colour = c[ColorRole::accent];
        weight = 600;
        pixelSize = theme.textStyle(KeldTheme::Text::labelMedium).pixelSize;
        widget->setContentsMargins(8, 2, 8, 2);
    } else if (role == QLatin1String("topBar")) {
        colour = c[ColorRole::text];
    }
    // Menus and a drop-down's list open over the window: they keep the
    // system's text size, whatever the window's scale.
    const QWidget *parent = widget->parentWidget();
    if (widget->inherits("QMenu") || widget->inherits("QComboBoxPrivateContainer") ||
        (parent && parent->inherits("QComboBoxPrivateContainer")))
        widget->setFont(QApplication::font());
    else if (pixelSize || weight) {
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
        font.setPixelSize(
            scaled(pixelSize.value_or(theme.textStyle(KeldTheme::Text::bodyMedium).pixelSize), scaleOf(widget)));
        if (weight)
            font.setWeight(QFont::Weight(*weight));
        widget->setFont(font);
    }

    // Buttons: their label in the component's colour.
    if (isButtonRole(role) && qobject_cast<QPushButton *>(widget)) {
        const QString tone = widget->property("keldTone").toString();
        if (role == QLatin1String("filled"))
            colour = tone == QLatin1String("danger") ? QColor(Qt::white) : theme.scheme.onPrimary;
        else if (role == QLatin1String("segment"))
            colour = c[ColorRole::text];
        else if (tone == QLatin1String("danger"))
            colour = c[ColorRole::danger];
        else
            colour = c[ColorRole::accent];
    }
    if (colour) {
        QPalette palette;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, r, *colour);
        widget->setPalette(palette);
    }

    if (paintsBackground(role) || qobject_cast<QDialog *>(widget))
        widget->setAttribute(Qt::WA_StyledBackground);
    // What lies in a card or dialog stays inside its outline.
    if ((role == QLatin1String("card") || role == QLatin1String("dialog")) && widget->contentsMargins().isNull())
        widget->setContentsMargins(1, 1, 1, 1);
    if (isThemedLineEdit(widget))
        static_cast<QLineEdit *>(widget)->setTextMargins(7, 5, 7, 5);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const KeldTheme &theme = ThemeRoles::theme();
    const KeldThemeExtension &c = theme.extension;
    switch (element) {
    case PE_Widget: {
        const QString role = roleOf(widget);
        if (role == QLatin1String("card"))
            box(painter, option->rect, theme.cardColor, c[ColorRole::border], 8);
        else if (role == QLatin1String("dialog"))
            box(painter, option->rect, c[ColorRole::surface], c[ColorRole::border], 12);
        else if (qobject_cast<const QDialog *>(widget))
            box(painter, option->rect, c[ColorRole::surface], c[ColorRole::border], 0);
        else if (role == QLatin1String("surface"))
            painter->fillRect(option->rect, c[ColorRole::surface]);
        else if (role == QLatin1String("topBar"))
            painter->fillRect(option->rect, c[ColorRole::background]);
        else if (role == QLatin1String("divider") || role == QLatin1String("verticalDivider"))
            painter->fillRect(option->rect, theme.dividerColor);
        else if (role == QLatin1String("badge"))
            box(painter, option->rect, withAlpha(c[ColorRole::accent], 0.15), QColor(), 8);
        else
            break;
        return;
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
    const QString role = roleOf(widget);
    if (element == CE_PushButtonBevel && isButtonRole(role)) {
        const KeldTheme &theme = ThemeRoles::theme();
        const KeldThemeExtension &c = theme.extension;
        const bool on = option->state & State_On;
        const QString tone = widget->property("keldTone").toString();
        const QColor toned = tone == QLatin1String("danger")   ? c[ColorRole::danger]
                             : tone == QLatin1String("accent") ? c[ColorRole::accent]
                                                               : QColor();
        if (role == QLatin1String("filled"))
            box(painter, option->rect, tone == QLatin1String("danger") ? c[ColorRole::danger] : theme.scheme.primary,
                QColor(), 6);
        else if (role == QLatin1String("outlined"))
            box(painter, option->rect, on ? QBrush(withAlpha(c[ColorRole::accent], 0.18)) : QBrush(Qt::NoBrush),
                toned.isValid() ? toned : c[ColorRole::border], 6);
        else if (role == QLatin1String("segment"))
            box(painter, option->rect, on ? QBrush(withAlpha(c[ColorRole::accent], 0.25)) : QBrush(Qt::NoBrush),
                c[ColorRole::border], 0);
        return; // a text button has no box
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
    const QString role = roleOf(widget);
    if (type == CT_PushButton && isButtonRole(role)) {
        const int across = role == QLatin1String("text") ? 12 : role == QLatin1String("segment") ? 14 : 16;
        const int outline = role == QLatin1String("outlined") || role == QLatin1String("segment") ? 1 : 0;
        return contents + QSize(2 * (across + outline), 2 * (8 + outline));
    }
    if (type == CT_MenuItem)
        if (const std::optional<QStyleOptionMenuItem> entry = systemSizedEntry(option, widget))
            return QProxyStyle::sizeFromContents(type, &*entry, contents, widget);
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}
