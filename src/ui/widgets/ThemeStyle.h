#pragma once

#include <QProxyStyle>

// The window's look, drawn from the theme in effect (ThemeRoles) and what
// each widget asked for through Keld (ui/widgets/Keld.h): a component, a
// button's tone, a text style, a colour role, a text size and a weight.
// Fusion draws everything else.
//
// Not a style sheet: Qt's style sheet engine keeps rules, fonts and palettes
// per widget and per state, about 1 MB for the first page alone.
class ThemeStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // On a widget: text in it and below it is this many times its size.
    static constexpr const char *ScaleProperty = "keldScale";

    ThemeStyle();

    // Makes it the application's style, unless it is already.
    static void install();
    // Text in `content` and everything in it at `scale` times its size; it
    // takes effect as the widgets are polished (restyle, or first shown).
    static void scaleText(QWidget *content, double scale);
    // Gives `root` and everything in it the theme in effect again (after a
    // switch of theme or scale; a widget shown later takes it by itself).
    static void restyle(QWidget *root);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
};
