/*
 * Checks how buildKeldTheme() turns a family, a variant and the dyslexia-font flag into a finished
 * theme. Dracula serves for exact values, and loops over themeFamilies cover rules that hold for
 * every set. A theme carries two groups of colours: the set's own, in extension and scheme, and
 * textColours, which may be shifted until text is readable. Several tests compare the two groups,
 * so a change to one must leave the other as it was.
 */
#include "core/theme/Contrast.h"
#include "core/theme/KeldTheme.h"

#include <QGuiApplication>
#include <QTest>

class TstKeldTheme : public QObject
{
    Q_OBJECT

private slots:
    void draculaDark()
    {
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        QVERIFY(theme.dark);
        QCOMPARE(theme.scheme.primary, QColor(0x50, 0xFA, 0x7B));
        // What goes on the primary colour follows the theme's brightness: black in a dark theme,
        // white in a light one, as draculaLight() checks. Here it is also the palette's
        // HighlightedText.
        QCOMPARE(theme.scheme.onPrimary, QColor(Qt::black));
        QCOMPARE(theme.scheme.secondary, QColor(0xBD, 0x93, 0xF9));
        QCOMPARE(theme.scheme.error, QColor(0xFF, 0x55, 0x55));
        QCOMPARE(theme.scheme.onError, QColor(Qt::white));
        QCOMPARE(theme.scheme.surface, QColor(0x1E, 0x1F, 0x29));
        QCOMPARE(theme.pageBackground, QColor(0x28, 0x2A, 0x36));
        // The card and the scheme's surface share one colour, while the page has its own. The
        // palette's Window takes the page colour, not the surface.
        QCOMPARE(theme.cardColor, QColor(0x1E, 0x1F, 0x29));
        QCOMPARE(theme.dividerColor, QColor(0x44, 0x47, 0x5A));
        // Dracula names no font, so the optional stays empty. An empty string in it would be a
        // different state and fail here.
        QVERIFY(!theme.fontFamily.has_value());
        QCOMPARE(theme.palette().color(QPalette::Window), QColor(0x28, 0x2A, 0x36));
        QCOMPARE(theme.palette().color(QPalette::HighlightedText), QColor(Qt::black));
        QCOMPARE(theme.extension[ColorRole::accent], QColor(0x50, 0xFA, 0x7B));
        // Same inputs, equal themes.
        QVERIFY(theme == buildKeldTheme(draculaFamily(), ThemeVariant::dark, false));
    }

    void draculaLight()
    {
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::light, false);
        QVERIFY(!theme.dark);
        QCOMPARE(theme.pageBackground, QColor(0xF8, 0xF8, 0xF2));
        QCOMPARE(theme.scheme.surface, QColor(Qt::white));
        QCOMPARE(theme.scheme.onPrimary, QColor(Qt::white));
    }

    void everyHighContrastSetIsDark()
    {
        for (const ThemeFamily &family : themeFamilies) {
            const KeldTheme theme = buildKeldTheme(family, ThemeVariant::highContrast, false);
            // This holds for the High Contrast family as well: its light variant is white, but its
            // highContrast one is dark like the others.
            QVERIFY(theme.dark);
            QCOMPARE(theme.scheme.onPrimary, QColor(Qt::black));
            // The extension must hold the set's colours unaltered even where one is too weak for
            // text. Corrections belong in textColours.
            QCOMPARE(theme.extension, KeldThemeExtension::fromColors(family.highContrast));
        }
    }

    void fonts()
    {
        const ThemeFamily &hacker = *themeById(u"hacker-terminal");
        const KeldTheme plain = buildKeldTheme(hacker, ThemeVariant::dark, false);
        // The stored value is the CSS-style list as written. fontFamilies() splits it at the
        // commas and drops the quotes, so "'IBM Plex Mono'" becomes a name that QFont can look up.
        QCOMPARE(plain.fontFamily.value_or(QString()),
                 QStringLiteral("'JetBrains Mono','IBM Plex Mono',ui-monospace,Menlo,Consolas,monospace"));
        QCOMPARE(plain.fontFamilies(), (QStringList{QStringLiteral("JetBrains Mono"), QStringLiteral("IBM Plex Mono"),
                                                    QStringLiteral("ui-monospace"), QStringLiteral("Menlo"),
                                                    QStringLiteral("Consolas"), QStringLiteral("monospace")}));
        QCOMPARE(plain.font().families().first(), QStringLiteral("JetBrains Mono"));
        // The dyslexia font replaces the whole list instead of being put in front of it, so none
        // of the family's own fonts remain as a fallback.
        const KeldTheme dyslexia = buildKeldTheme(hacker, ThemeVariant::dark, true);
        QCOMPARE(dyslexia.fontFamily.value_or(QString()), QStringLiteral("Atkinson Hyperlegible"));
        QCOMPARE(dyslexia.font().families(), QStringList{QStringLiteral("Atkinson Hyperlegible")});
        // The flag also applies to a family without a font of its own, where the optional would
        // otherwise be empty.
        QCOMPARE(buildKeldTheme(draculaFamily(), ThemeVariant::light, true).fontFamily.value_or(QString()),
                 QStringLiteral("Atkinson Hyperlegible"));
    }

    void textStyles()
    {
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        using T = KeldTheme::Text;
        QCOMPARE(theme.textStyle(T::titleLarge).pixelSize, 22);
        QCOMPARE(theme.textStyle(T::titleLarge).weight, 700);
        QCOMPARE(theme.textStyle(T::titleMedium).weight, 600);
        // Dracula dark's muted colour has about 5.9:1 on the page and more on the darker card, so
        // its text colour equals the set's own and this comparison holds. In a set whose muted
        // colour falls short, the two differ.
        QCOMPARE(theme.textStyle(T::bodySmall).color, theme.extension[ColorRole::muted]);
        QCOMPARE(theme.textStyle(T::labelLarge).color, theme.extension[ColorRole::text]);
        QCOMPARE(theme.textStyle(T::labelSmall).pixelSize, 11);
    }

    // Text reads 4.5:1 on the page and on a card in every set; a role's own
    // colour stays where it already does, and only text changes colour.
    void everyTextColourReads()
    {
        const ColorRole textRoles[] = {ColorRole::text,    ColorRole::muted,   ColorRole::accent,
                                       ColorRole::success, ColorRole::warning, ColorRole::danger};
        for (const ThemeFamily &family : themeFamilies)
            for (ThemeVariant variant : themeVariants) {
                const KeldTheme theme = buildKeldTheme(family, variant, false);
                const KeldTheme::TextColours &t = theme.textColours;
                const KeldThemeExtension &c = theme.extension;
                const QString where = QString(family.id()) + QLatin1Char('/') + toText(variant);
                for (ColorRole role : textRoles) {
                    const QString what = where + QLatin1Char(' ') + QLatin1String(colorRoleName(role));
                    // Both backgrounds have to pass with the same colour, as text of one role may
                    // stand on the page or on a card. A colour that passes on only one of them
                    // must be shifted.
                    for (const QColor &behind : {theme.pageBackground, theme.cardColor})
                        QVERIFY2(Contrast::ratio(t[role], behind) >= 4.5, qPrintable(what));
                    // Measures the set's own colour by the same rule. If it passes on both
                    // backgrounds it must be kept exactly, so the correction cannot drift into
                    // sets that don't need it. The text role is not held to this.
                    const bool ownReads = Contrast::ratio(c[role], theme.pageBackground) >= 4.5 &&
                                          Contrast::ratio(c[role], theme.cardColor) >= 4.5;
                    if (ownReads && role != ColorRole::text)
                        QVERIFY2(t[role] == c[role], qPrintable(what));
                }
                // Black or white can always meet this. At the luminance where both do equally
                // badly, about 0.179, each still gives the square root of 21, about 4.58:1.
                QVERIFY2(Contrast::ratio(t.onAccent, c[ColorRole::accent]) >= 4.5, qPrintable(where));
                QVERIFY2(Contrast::ratio(t.onDanger, c[ColorRole::danger]) >= 4.5, qPrintable(where));
                // The theme's own colours, for all that is not text, stay the set's.
                QCOMPARE(theme.scheme.primary, c[ColorRole::accent]);
            }
    }

    // Sets where the family's text colour falls short, and one where it doesn't.
    void textColoursWhereTheSetsFallShort_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QColor>("accentText");
        QTest::addColumn<QColor>("label");
        // Passes as it is, so the exact accent is expected back.
        QTest::newRow("dracula dark: its own")
            << "dracula" << int(ThemeVariant::dark) << QColor(0x50, 0xFA, 0x7B) << QColor(Qt::black);
        // An invalid QColor() means that no exact accent is expected and only the direction of the
        // shift is checked.
        QTest::newRow("frutiger aero light: darker accent, black label")
            << "frutiger-aero" << int(ThemeVariant::light) << QColor() << QColor(Qt::black);
        // The label here and in the row above is the opposite of scheme.onPrimary. The label
        // follows the contrast on the accent, while onPrimary follows only whether the theme is
        // dark.
        QTest::newRow("windows xp high contrast: lighter accent, white label")
            << "windows-xp-luna" << int(ThemeVariant::highContrast) << QColor() << QColor(Qt::white);
    }
    void textColoursWhereTheSetsFallShort()
    {
        QFETCH(QString, family);
        QFETCH(int, variant);
        QFETCH(QColor, accentText);
        QFETCH(QColor, label);
        // themeById() returns null for an unknown id and the result is dereferenced unchecked, so
        // each row has to name a family of the catalogue.
        const KeldTheme theme = buildKeldTheme(*themeById(family), ThemeVariant(variant), false);
        const QColor own = theme.extension[ColorRole::accent];
        // With no exact colour given, the accent text must be darker than the set's accent in a
        // light theme and must not be darker in a dark one.
        if (accentText.isValid())
            QCOMPARE(theme.textColours[ColorRole::accent], accentText);
        else
            QCOMPARE(Contrast::relativeLuminance(theme.textColours[ColorRole::accent]) <
                         Contrast::relativeLuminance(own),
                     !theme.dark);
        QCOMPARE(theme.textColours.onAccent, label);
        QCOMPARE(theme.scheme.onPrimary, theme.dark ? QColor(Qt::black) : QColor(Qt::white)); // the scheme's stays
    }
};

// Unlike the other theme tests this one builds fonts, and QFont needs a running QGuiApplication,
// so the GUI main is used.
QTEST_MAIN(TstKeldTheme)
#include "tst_KeldTheme.moc"
