/*
 * Keeps a widget's whole look in one dynamic property on the widget itself. Each setter reads the
 * look, alters one part and writes it all back, so setters can be called in any order without
 * undoing one another.
 */
#include "ui/widgets/Keld.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

namespace {

// One property holds the whole look, as a value, never as text.
constexpr const char *LookProperty = "keldLook";

// Needs a real widget: look() accepts null, but the write below doesn't.
template <typename Change> void change(QWidget *widget, Change &&apply)
{
    Keld::Look look = Keld::look(widget);
    apply(look);
    widget->setProperty(LookProperty, QVariant::fromValue(look));
}

} // namespace

namespace Keld {

Look look(const QWidget *widget)
{
    if (!widget)
        return {};
    // A widget with no look set yields an invalid QVariant, which converts to a default Look.
    return widget->property(LookProperty).value<Look>();
}

void setComponent(QWidget *widget, Component component)
{
    change(widget, [&](Look &look) { look.component = component; });
}

void setTextStyle(QWidget *widget, KeldTheme::Text style)
{
    change(widget, [&](Look &look) { look.textStyle = style; });
}

void setColorRole(QWidget *widget, ColorRole role)
{
    change(widget, [&](Look &look) { look.colorRole = role; });
}

void setTone(QAbstractButton *button, Tone tone)
{
    change(button, [&](Look &look) { look.tone = tone; });
}

void setTextSize(QWidget *widget, int pixels)
{
    change(widget, [&](Look &look) { look.textSize = pixels; });
}

void setWeight(QWidget *widget, Weight weight)
{
    change(widget, [&](Look &look) { look.weight = weight; });
}

} // namespace Keld
