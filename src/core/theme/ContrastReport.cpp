#include "core/theme/ContrastReport.h"

#include "core/theme/Contrast.h"
#include "core/theme/KeldTheme.h"

#include <algorithm>
#include <cmath>

namespace {

using ContrastReport::AaaRatio;
using ContrastReport::AaRatio;
using ContrastReport::ControlPairingCount;
using ContrastReport::PairingCount;
using ContrastReport::SetContrast;

constexpr std::array<const char *, PairingCount> pairingNames{
    "Text on background", "Text on surface", "Muted on surface", "Accent on background", "On-primary on accent"};
constexpr std::array<const char *, ControlPairingCount> controlPairingNames{
    "Switch track (on) on surface", "Switch thumb (on) on track", "Switch outline and thumb (off) on surface",
    "Slider handle on surface", "Slider groove on surface"};

QString variantName(ThemeVariant variant)
{
    return variant == ThemeVariant::highContrast ? QStringLiteral("high contrast") : toText(variant);
}

QString setName(const SetContrast &set)
{
    return set.family->name() + QLatin1Char(' ') + variantName(set.variant);
}

// Cut, not rounded: a pair at 4.497 must not read as 4.50. The small margin
// keeps a float a hair under an exact figure (21 for black on white) whole.
QString figure(double ratio)
{
    return QString::number(std::floor(ratio * 100.0 + 1e-6) / 100.0, 'f', 2);
}

QString cell(double ratio)
{
    return ratio < AaRatio ? QStringLiteral("**%1 ⚠**").arg(figure(ratio)) : figure(ratio);
}

bool allReach(const SetContrast &set, double floor)
{
    return std::all_of(set.ratios.begin(), set.ratios.end(), [floor](double r) { return r >= floor; });
}

QString nameList(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

} // namespace

SetContrast ContrastReport::measure(const ThemeFamily &family, ThemeVariant variant)
{
    const KeldTheme theme = buildKeldTheme(family, variant, false);
    const KeldThemeExtension &c = theme.extension;
    return {&family,
            variant,
            {Contrast::ratio(c[ColorRole::text], theme.pageBackground),
             Contrast::ratio(c[ColorRole::text], theme.cardColor),
             Contrast::ratio(c[ColorRole::muted], theme.cardColor),
             Contrast::ratio(c[ColorRole::accent], theme.pageBackground),
             Contrast::ratio(theme.scheme.onPrimary, theme.scheme.primary)},
            {Contrast::ratio(theme.controls.trackOn, theme.cardColor),
             Contrast::ratio(theme.controls.thumbOn, theme.controls.trackOn),
             Contrast::ratio(theme.controls.outline, theme.cardColor),
             Contrast::ratio(theme.controls.handle, theme.cardColor),
             Contrast::ratio(theme.controls.groove, theme.cardColor)}};
}

QList<SetContrast> ContrastReport::measureAll()
{
    QList<SetContrast> sets;
    for (const ThemeFamily &family : themeFamilies)
        for (ThemeVariant variant : themeVariants)
            sets << measure(family, variant);
    return sets;
}

bool ContrastReport::isHighContrast(const ThemeFamily &family, ThemeVariant variant)
{
    return variant == ThemeVariant::highContrast || family.id() == QLatin1String("high-contrast");
}

QString ContrastReport::markdown()
{
    const QList<SetContrast> sets = measureAll();
    QString md;
    md += QStringLiteral("# Accessibility: contrast\n"
                         "\n"
                         "How readable the text of each colour set is: the WCAG 2.x contrast ratio of the\n"
                         "five pairings the window draws most of its text with, for all %1 sets. A ratio\n"
                         "runs from 1:1 (text in its background's colour) to 21:1 (black on white).\n"
                         "4.5:1 is level AA for body text and 7:1 level AAA; large text (18 pt, or 14 pt\n"
                         "bold) needs 3:1 and 4.5:1. A pair below 4.5:1 is marked **like this ⚠**.\n"
                         "Figures are cut, not rounded, to two decimals, so 4.50 does reach 4.5:1.\n"
                         "\n"
                         "The colours stay as the catalogue has them; this page is there to help pick a\n"
                         "set. It is written by `build/tools/contrast_report docs/accessibility.md` from\n"
                         "the catalogue itself (see the README), and a test fails when it no longer\n"
                         "matches the catalogue.\n"
                         "\n")
              .arg(sets.size());

    md += QStringLiteral(
              "## The pairings\n"
              "\n"
              "Each pairing is measured on the colours the window is styled with:\n"
              "\n"
              "| Pairing | Text colour | Drawn on | Where |\n"
              "|---|---|---|---|\n"
              "| Text on background | `text` | `background` (the page) | page text, top bar, an update's notes |\n"
              "| Text on surface | `text` | `surface` (cards) | device names, fields, dialogs, message bars, tooltips "
              "|\n"
              "| Muted on surface | `muted` | `surface` | secondary lines on cards (system name, device id), small "
              "labels, placeholders |\n"
              "| Accent on background | `accent` | `background` | outlined and text buttons, links, the chosen tab |\n"
              "| On-primary on accent | black in dark and high-contrast variants, white in light ones | `accent` | the "
              "label of a filled button |\n"
              "\n"
              "A message bar in the danger or success colour has its text in black or\n"
              "white, whichever stands out more: 4.58:1 at the least.\n"
              "\n"
              "Every colour of the catalogue is opaque, so each is measured as it is (one\n"
              "drawn with transparency would be measured over what it is drawn on).\n"
              "\n"
              "The high-contrast sets are the high-contrast variant of every family and the\n"
              "dark and light variants of the High Contrast family (%1 sets). Their text on\n"
              "background is held to 7:1 or more by a test.\n"
              "\n")
              .arg(std::count_if(sets.begin(), sets.end(),
                                 [](const SetContrast &set) { return isHighContrast(*set.family, set.variant); }));

    md += QStringLiteral("## Ratios\n\n| Family | Variant |");
    for (const char *name : pairingNames)
        md += QLatin1Char(' ') + QString::fromUtf8(name) + QStringLiteral(" |");
    md += QStringLiteral("\n|---|---|");
    for (int i = 0; i < PairingCount; ++i)
        md += QStringLiteral("---:|");
    md += QLatin1Char('\n');
    for (const SetContrast &set : sets) {
        md += QStringLiteral("| %1 | %2 |").arg(set.family->name(), variantName(set.variant));
        for (double ratio : set.ratios)
            md += QLatin1Char(' ') + cell(ratio) + QStringLiteral(" |");
        md += QLatin1Char('\n');
    }

    QStringList aaa, aa, below;
    int flagged = 0;
    for (const SetContrast &set : sets) {
        if (allReach(set, AaaRatio)) {
            aaa << setName(set);
        } else if (allReach(set, AaRatio)) {
            aa << setName(set);
        } else {
            QStringList pairs;
            for (int i = 0; i < PairingCount; ++i)
                if (set.ratios[size_t(i)] < AaRatio)
                    pairs << QString::fromUtf8(pairingNames[size_t(i)]).toLower();
            flagged += int(pairs.size());
            below << QStringLiteral("%1 (%2)").arg(setName(set), pairs.join(QStringLiteral(", ")));
        }
    }
    md += QStringLiteral("\n## Switches and sliders\n"
                         "\n"
                         "The parts of a control are not text: WCAG 1.4.11 asks 3:1 of each against what\n"
                         "lies next to it. A switch that is on has a track in the accent colour and a\n"
                         "black or white thumb (whichever stands out more); one that is off has an\n"
                         "outline and a thumb in the muted colour on the card's surface. A slider's\n"
                         "handle is the accent colour, ringed by the surface, on a groove in the muted\n"
                         "colour. Where the set's own colour falls short of 3:1 on the surface, it is\n"
                         "moved toward black or white until it reaches it, so every set does; a test\n"
                         "checks the drawn pixels of each.\n"
                         "\n| Family | Variant |");
    for (const char *name : controlPairingNames)
        md += QLatin1Char(' ') + QString::fromUtf8(name) + QStringLiteral(" |");
    md += QStringLiteral("\n|---|---|");
    for (int i = 0; i < ControlPairingCount; ++i)
        md += QStringLiteral("---:|");
    md += QLatin1Char('\n');
    for (const SetContrast &set : sets) {
        md += QStringLiteral("| %1 | %2 |").arg(set.family->name(), variantName(set.variant));
        for (double ratio : set.controlRatios)
            md += QLatin1Char(' ') + (ratio < 3.0 ? QStringLiteral("**%1 ⚠**").arg(figure(ratio)) : figure(ratio)) +
                  QStringLiteral(" |");
        md += QLatin1Char('\n');
    }

    md += QStringLiteral("\n## Which sets to pick\n\n");
    md += QStringLiteral("- All five pairs at 7:1 or more (AAA): %1.\n").arg(nameList(aaa));
    md += QStringLiteral("- All five at 4.5:1 or more (AA), some under 7:1: %1.\n").arg(nameList(aa));
    md += QStringLiteral("- At least one pair under 4.5:1 (%1 pairs in %2 sets): %3.\n")
              .arg(flagged)
              .arg(below.size())
              .arg(nameList(below));
    return md;
}
