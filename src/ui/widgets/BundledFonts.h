#pragma once

#include <QString>

// The fonts compiled into the application: the dyslexia-friendly font and the
// two icon fonts.
class BundledFonts final
{
public:
    // Registers the icon fonts with the font database once; true when loaded.
    // Safe from any thread: a second caller waits for the first.
    static bool load();
    // Registers the dyslexia-friendly font once; true when loaded.
    static bool loadDyslexiaFont();

    static QString dyslexiaFamily() { return QStringLiteral("Atkinson Hyperlegible"); }
    static QString iconFamily();         // filled icons
    static QString outlinedIconFamily(); // outlined icons
};
