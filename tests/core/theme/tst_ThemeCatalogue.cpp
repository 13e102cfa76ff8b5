/*
 * Pins the built-in table of theme families: its size, its order, the form of its entries and a
 * few complete colour rows. The order matters because rowsByHand() and lookup() reach families by
 * index, so inserting or moving one means changing those numbers and the list of names together.
 * lookup() also fixes that searching by id yields the table's own entry.
 */
#include "core/theme/KeldTheme.h"
#include "core/theme/ThemeFamily.h"

#include <QGuiApplication>
#include <QSet>
#include <QTest>

class TstThemeCatalogue : public QObject
{
    Q_OBJECT

    static QList<QRgb> colours(const KeldColors &c) { return QList<QRgb>(c.colors.begin(), c.colors.end()); }

private slots:
    void shape()
    {
        QStringList names;
        // A set drops duplicates, so 13 ids in it together with exactly 13 names below mean that
        // no two families share an id.
        QSet<QString> ids;
        for (const ThemeFamily &family : themeFamilies) {
            names << family.name();
            ids.insert(family.id());
            QVERIFY(family.id() == QString(family.id()).toLower());
            for (const KeldColors *set : {&family.dark, &family.light, &family.highContrast}) {
                // Each entry must be opaque. A colour typed as 0x282A36 without the leading FF
                // would have alpha 0 and fail here.
                for (QRgb c : colours(*set))
                    QCOMPARE(qAlpha(c), 255);
                // A null pointer stands for "no font", and all three sets of a family must agree
                // on it.
                QCOMPARE(set->fontFamily != nullptr, family.id() == QLatin1String("hacker-terminal"));
            }
        }
        QCOMPARE(ids.size(), 13);
        QCOMPARE(names, (QStringList{QStringLiteral("Hacker Terminal"), QStringLiteral("KDE / Breeze"),
                                     QStringLiteral("macOS / Aqua"), QStringLiteral("Windows XP / Luna"),
                                     QStringLiteral("Windows 11 / Fluent"), QStringLiteral("High Contrast"),
                                     QStringLiteral("Skeuomorphic Journal"), QStringLiteral("Frutiger Aero"),
                                     QStringLiteral("Utopian Scholastic"), QStringLiteral("Solarpunk"),
                                     QStringLiteral("Cyberpunk"), QStringLiteral("Dracula"), QStringLiteral("Nord")}));
    }

    // A few rows checked against the table by hand.
    void rowsByHand()
    {
        const ThemeFamily &dracula = themeFamilies[11];
        // Nine colours in a fixed order. Compared with draculaDark() in the KeldTheme test, the
        // first is the page, the third the card, the fourth the scheme's secondary, the sixth the
        // divider and the last the error colour.
        QCOMPARE(colours(dracula.dark), (QList<QRgb>{0xFF282A36, 0xFFF8F8F2, 0xFF1E1F29, 0xFFBD93F9, 0xFF50FA7B,
                                                     0xFF44475A, 0xFF50FA7B, 0xFFFFB86C, 0xFFFF5555}));
        QCOMPARE(colours(dracula.light), (QList<QRgb>{0xFFF8F8F2, 0xFF282A36, 0xFFFFFFFF, 0xFF6D6A7F, 0xFFBD93F9,
                                                      0xFFD9DAE0, 0xFF2ECC71, 0xFFFFB86C, 0xFFFF5555}));
        const ThemeFamily &nord = themeFamilies[12];
        QCOMPARE(colours(nord.highContrast), (QList<QRgb>{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF81A1C1,
                                                          0xFFFFFFFF, 0xFF00FF88, 0xFFFFD400, 0xFFFF4D4D}));
        const ThemeFamily &highContrast = themeFamilies[5];
        QCOMPARE(colours(highContrast.light), (QList<QRgb>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF,
                                                           0xFF000000, 0xFF007F00, 0xFFFF8C00, 0xFFD00000}));
        QCOMPARE(QString::fromLatin1(themeFamilies[0].dark.fontFamily),
                 QStringLiteral("'JetBrains Mono','IBM Plex Mono',ui-monospace,Menlo,Consolas,monospace"));
    }

    void lookup()
    {
        // Addresses are compared, so a lookup that returned a copy of the family would fail.
        QCOMPARE(themeById(u"nord"), &themeFamilies[12]);
        QCOMPARE(themeById(u"nord")->name(), QStringLiteral("Nord"));
        QCOMPARE(themeById(u"hacker-terminal"), &themeFamilies[0]);
        // Ids match by exact case, and a display name is not an id. Anything not found, the empty
        // id included, gives null, so callers must check before dereferencing.
        QCOMPARE(themeById(u"Nord"), nullptr);
        QCOMPARE(themeById(u""), nullptr);
        QCOMPARE(themeById(u"solarized"), nullptr);
        QCOMPARE(&draculaFamily(), themeById(u"dracula"));
    }
};

QTEST_GUILESS_MAIN(TstThemeCatalogue)
#include "tst_ThemeCatalogue.moc"
