#pragma once

#include "core/theme/ThemeFamily.h"
#include "core/theme/ThemeVariant.h"

#include <QList>
#include <QString>

#include <array>

// The contrast of the five pairings most text is drawn with, for every colour
// set of the catalogue, in the set's own colours and as the window draws the
// text, and the page that lists them (docs/accessibility.md).
namespace ContrastReport {

enum class Pairing { textOnBackground, textOnSurface, mutedOnSurface, accentOnBackground, onPrimaryOnAccent };
inline constexpr int PairingCount = 5;

// The parts of switches and sliders against what they touch; non-text, so
// 3:1 is enough (WCAG 1.4.11), and every set reaches it by construction.
enum class ControlPairing { trackOnSurface, thumbOnTrack, outlineOnSurface, handleOnSurface, grooveOnSurface };
inline constexpr int ControlPairingCount = 5;

// Below this a pair is flagged: WCAG AA for body text.
inline constexpr double AaRatio = 4.5;
// WCAG AAA for body text; every high-contrast set's text on background.
inline constexpr double AaaRatio = 7.0;

struct SetContrast
{
    const ThemeFamily *family;
    ThemeVariant variant;
    std::array<double, PairingCount> ratios;      // in the set's own colours
    std::array<double, PairingCount> drawnRatios; // in the colours text is drawn in (KeldTheme::textColours)
    std::array<double, ControlPairingCount> controlRatios;

    double ratio(Pairing pairing) const { return ratios[size_t(pairing)]; }
    double drawnRatio(Pairing pairing) const { return drawnRatios[size_t(pairing)]; }
    double ratio(ControlPairing pairing) const { return controlRatios[size_t(pairing)]; }
};

// Measured on the colours the window draws with (buildKeldTheme), not the
// raw catalogue rows: the on-primary colour only exists there.
SetContrast measure(const ThemeFamily &family, ThemeVariant variant);
// All 39 sets, in catalogue order, each family's variants in order.
QList<SetContrast> measureAll();

// The high-contrast variant of every family, and every variant of the High
// Contrast family.
bool isHighContrast(const ThemeFamily &family, ThemeVariant variant);

// The whole page, in Markdown.
QString markdown();

} // namespace ContrastReport
