#pragma once

#include <QByteArray>
#include <QString>

// The fonts compiled into the application: the dyslexia-friendly font, and
// the two icon fonts, which Icons reads itself.
class BundledFonts final
{
public:
    // A font's bytes where they lie in the library (the resources are stored
    // uncompressed), or read from `resourcePath` otherwise.
    static QByteArray data(const QString &resourcePath);
    // Registers the dyslexia-friendly font once; true when loaded.
    static bool loadDyslexiaFont();

    static QString dyslexiaFamily() { return QStringLiteral("Atkinson Hyperlegible"); }
};
