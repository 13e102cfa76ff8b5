#include "core/theme/KeldTheme.h"

#include "core/theme/Contrast.h"

#include <QFontDatabase>

#include <cmath>

KeldTheme buildKeldTheme(const ThemeFamily &family, ThemeVariant variant, bool dyslexiaFont)
{
    const int position = int(variant);
    const KeldColors &set = position >= 2 ? family.highContrast : position == 1 ? family.light : family.dark;
    const KeldThemeExtension c = KeldThemeExtension::fromColors(set);

    KeldTheme theme;
    theme.dark = variant != ThemeVariant::light;
    const QColor onPrimary = theme.dark ? QColor(Qt::black) : QColor(Qt::white);
    theme.scheme = {theme.dark,          c[ColorRole::accent],  onPrimary,
                    c[ColorRole::muted], c[ColorRole::text],    c[ColorRole::danger],
                    QColor(Qt::white),   c[ColorRole::surface], c[ColorRole::text]};
    theme.pageBackground = c[ColorRole::background];
    theme.dividerColor = c[ColorRole::border];
    theme.cardColor = c[ColorRole::surface];
    theme.fontFamily = dyslexiaFont ? std::optional<QString>(QStringLiteral("Atkinson Hyperlegible")) : set.font();
    // Sizes are the toolkit defaults we fix, in logical pixels.
    theme.textStyles = {{
        {22, c[ColorRole::text], 700},  // title large
        {16, c[ColorRole::text], 600},  // title medium
        {14, c[ColorRole::text], 400},  // title small
        {16, c[ColorRole::text], 400},  // body large
        {14, c[ColorRole::text], 400},  // body medium
        {12, c[ColorRole::muted], 400}, // body small
        {14, c[ColorRole::text], 400},  // label large
        {12, c[ColorRole::muted], 400}, // label medium
        {11, c[ColorRole::muted], 400}, // label small
    }};
    theme.extension = c;
    const QColor accent = Contrast::reaching(c[ColorRole::accent], theme.cardColor, KeldTheme::NonTextContrast);
    const QColor outline = Contrast::reaching(c[ColorRole::muted], theme.cardColor, KeldTheme::NonTextContrast);
    theme.controls = {accent, Contrast::blackOrWhiteOn(accent), outline, accent, outline};
    return theme;
}

QStringList KeldTheme::fontFamilies() const
{
    QStringList families;
    if (!fontFamily)
        return families;
    for (QString name : fontFamily->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        if (name.size() >= 2 && (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char('"')) &&
            name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            families << name;
    }
    return families;
}

QFont KeldTheme::font() const
{
    // The system's font, not QFont(): that is whatever the application was
    // last given, so a switch back from a font would keep it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QStringList families = fontFamilies();
    if (families.isEmpty())
        return font;
    font.setFamilies(families);
    if (families.contains(QLatin1String("monospace")) || families.contains(QLatin1String("ui-monospace")))
        font.setStyleHint(QFont::Monospace);
    return font;
}

QPalette KeldTheme::palette() const
{
    const KeldThemeExtension &c = extension;
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c[ColorRole::muted] : c[ColorRole::text];
        p.setColor(group, QPalette::Window, pageBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c[ColorRole::surface]);
        p.setColor(group, QPalette::AlternateBase, pageBackground);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, c[ColorRole::muted]);
        p.setColor(group, QPalette::Button, c[ColorRole::surface]);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, scheme.error);
        p.setColor(group, QPalette::Highlight, scheme.primary);
        p.setColor(group, QPalette::HighlightedText, scheme.onPrimary);
        p.setColor(group, QPalette::Link, c[ColorRole::accent]);
        p.setColor(group, QPalette::LinkVisited, c[ColorRole::accent]);
        p.setColor(group, QPalette::ToolTipBase, c[ColorRole::surface]);
        p.setColor(group, QPalette::ToolTipText, c[ColorRole::text]);
        p.setColor(group, QPalette::Light, dark ? c[ColorRole::border].lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, c[ColorRole::border]);
        p.setColor(group, QPalette::Mid, c[ColorRole::border]);
        p.setColor(group, QPalette::Dark, c[ColorRole::border].darker(130));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 80));
    }
    return p;
}
