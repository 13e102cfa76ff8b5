/*
 * Puts the theme's application-wide parts (roles, style, palette, fonts) in place first and only
 * then restyles the widgets that exist, so that one pass meets the new values.
 */
#include "app/ThemeApplier.h"

#include "core/theme/KeldTheme.h"
#include "ui/widgets/BundledFonts.h"
#include "ui/widgets/ThemeRoles.h"
#include "ui/widgets/ThemeStyle.h"

#include <QApplication>
#include <QWidget>

void ThemeApplier::apply(const KeldTheme &theme, QWidget *content, double textScale)
{
    // Loaded only for a theme that names this family, and before any font asks for it.
    if (theme.fontFamily == BundledFonts::dyslexiaFamily())
        BundledFonts::loadDyslexiaFont();
    ThemeRoles::setCurrent(theme);
    ThemeStyle::install();
    QApplication::setPalette(theme.palette());
    QFont font = theme.font();
    font.setPixelSize(theme.textStyle(KeldTheme::Text::bodyMedium).pixelSize);
    QApplication::setFont(font);
    // Tooltips stay at 12 pixels, whatever the body text's size.
    font.setPixelSize(12);
    QApplication::setFont(font, "QTipLabel");
    // The content's size before the one pass over every widget.
    if (content)
        ThemeStyle::scaleText(content, textScale);
    for (QWidget *window : QApplication::topLevelWidgets())
        ThemeStyle::restyle(window);
}

void ThemeApplier::applyToContent(QWidget *content, double textScale)
{
    ThemeStyle::scaleText(content, textScale);
    ThemeStyle::restyle(content);
}
