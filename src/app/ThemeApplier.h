#pragma once

class KeldTheme;
class QWidget;

// Puts a theme into effect in one step.
class ThemeApplier final
{
public:
    // The whole application (dialogs and pop-ups included) takes the theme at
    // the theme's own text sizes; `content` and everything in it takes it with
    // text scaled by `textScale`.
    static void apply(const KeldTheme &theme, QWidget *content, double textScale);
    // The two halves of apply(): set before the first widget is made, the
    // application's part styles each widget once, as it is first shown.
    static void applyToApplication(const KeldTheme &theme);
    static void applyToContent(const KeldTheme &theme, QWidget *content, double textScale);
};
