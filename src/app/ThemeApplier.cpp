#include "app/ThemeApplier.h"

#include "core/theme/KeldTheme.h"
#include "ui/widgets/BundledFonts.h"
#include "ui/widgets/ThemeRoles.h"
#include "ui/widgets/ThemeStyle.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

void ThemeApplier::apply(const KeldTheme &theme, QWidget *content, double textScale)
{
    applyToApplication(theme);
    if (content)
        applyToContent(theme, content, textScale);
}

void ThemeApplier::applyToApplication(const KeldTheme &theme)
{
    if (theme.fontFamily == BundledFonts::dyslexiaFamily())
        BundledFonts::loadDyslexiaFont();
    ThemeRoles::setCurrent(theme);
    ThemeStyle::install();
    QApplication::setPalette(theme.palette());
    QFont font = theme.font();
    font.setPixelSize(theme.textStyle(KeldTheme::Text::bodyMedium).pixelSize);
    QApplication::setFont(font);
    font.setPixelSize(12);
    QApplication::setFont(font, "QTipLabel");
    for (QWidget *window : QApplication::topLevelWidgets())
        ThemeStyle::restyle(window);
}

void ThemeApplier::applyToContent(const KeldTheme &theme, QWidget *content, double textScale)
{
    // Text in the content scales; menus and dialogs over the window keep
    // the system's size.
    content->setProperty(ThemeStyle::ScaleProperty, textScale);
    QFont font = QApplication::font();
    font.setPixelSize(
        std::max(1, int(std::lround(theme.textStyle(KeldTheme::Text::bodyMedium).pixelSize * textScale))));
    content->setFont(font);
    ThemeStyle::restyle(content);
}
