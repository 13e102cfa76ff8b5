#pragma once

class KeldTheme;
class QWidget;

// Puts a theme into effect in one step.
class ThemeApplier final
{
public:
    // The whole application (dialogs and pop-ups included) takes the theme at
    // the theme's own text sizes; `content` (if any) and everything in it
    // takes it with text scaled by `textScale`. Set before the first widget
    // is made, it styles each widget once, as it is first shown.
    static void apply(const KeldTheme &theme, QWidget *content, double textScale);
    // A content made after the theme was applied: the theme in effect, text
    // scaled by `textScale`.
    static void applyToContent(QWidget *content, double textScale);
};
