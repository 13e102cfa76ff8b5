#include "app/ThemeApplier.h"

#include "core/theme/KeldTheme.h"
#include "ui/widgets/BundledFonts.h"
#include "ui/widgets/ThemeRoles.h"

#include <QApplication>
#include <QWidget>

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
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.font());
    qApp->setStyleSheet(theme.styleSheet(1.0));
}

void ThemeApplier::applyToContent(const KeldTheme &theme, QWidget *content, double textScale)
{
    // The content takes the palette from the application: a palette of its
    // own would be put back by the style sheet's unpolish on the next switch.
    // At scale 1 the application's sheet says it all: a second one would
    // only restyle every widget again.
    content->setStyleSheet(textScale == 1.0 ? QString() : theme.styleSheet(textScale));
    content->update(); // widgets that paint by role pick up the new colours
}
