#pragma once

#include "core/theme/ColorRole.h"
#include "core/theme/KeldTheme.h"

#include <QMetaType>

#include <optional>

class QAbstractButton;
class QWidget;

// How a widget tells ThemeStyle what it is: typed, so a misspelled part of
// the look does not compile. Set before the widget is first shown (or
// followed by ThemeStyle::restyle).
namespace Keld {

// What the style draws behind or around a widget.
enum class Component {
    none,
    card,
    dialog,
    surface,
    topBar,
    badge,
    divider,
    verticalDivider,
    filledButton,
    outlinedButton,
    textButton,
    segment,
    // Its colour role is its background's; text and buttons in it take
    // the colour that reads on that.
    messageBar,
    // A framed-off box of text inside a dialog (an update's notes).
    inset,
    link,                // underlined, in the accent colour
    transparentItemView, // an item view that shows what lies behind it
};

// A button's colour beside its component's own.
enum class Tone { plain, accent, danger };

// CSS weights.
enum class Weight { regular = 400, semibold = 600, bold = 700 };

// Everything a widget asked for; unset parts take the style's defaults.
struct Look
{
    Component component = Component::none;
    std::optional<KeldTheme::Text> textStyle;
    std::optional<ColorRole> colorRole;
    Tone tone = Tone::plain;
    std::optional<int> textSize; // in pixels at scale 1, over the text style's
    std::optional<Weight> weight;
};

void setComponent(QWidget *widget, Component component);
void setTextStyle(QWidget *widget, KeldTheme::Text style);
void setColorRole(QWidget *widget, ColorRole role);
void setTone(QAbstractButton *button, Tone tone);
void setTextSize(QWidget *widget, int pixels);
void setWeight(QWidget *widget, Weight weight);

// What `widget` asked for; the defaults for none.
Look look(const QWidget *widget);
inline Component component(const QWidget *widget)
{
    return look(widget).component;
}

} // namespace Keld

Q_DECLARE_METATYPE(Keld::Look)
