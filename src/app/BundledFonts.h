#pragma once

#include <QString>

// The fonts compiled into the application: the dyslexia-friendly font and the
// two icon fonts.
class BundledFonts final
{
public:
    // Registers them with the font database once; true when all loaded.
    static bool load();

    static QString dyslexiaFamily() { return QStringLiteral("Atkinson Hyperlegible"); }
    static QString iconFamily();         // filled icons
    static QString outlinedIconFamily(); // outlined icons
};
