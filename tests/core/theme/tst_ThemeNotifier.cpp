/*
 * Follows the appearance settings from the stored map into ThemeNotifier's state and back out to
 * the settings file. The notifier alone is tested first: loading, refusing wrong types and
 * signalling changes. ThemePreferences is then added, which links it to a real StorageService in a
 * temporary home, and the bytes on disk are compared. Two kinds of bad input are kept apart
 * throughout: an unknown value is tolerated, while a value of the wrong type makes the whole load
 * fail.
 */
#include "core/logging/LogService.h"
#include "core/theme/ThemeNotifier.h"
#include "core/theme/ThemePreferences.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

// Makes the map known to the meta-type system, so that it can be a test column and be read with
// QFETCH.
Q_DECLARE_METATYPE(SettingsMap)

namespace {

SettingsMap prefs(std::initializer_list<std::pair<const char *, BoxValue>> items)
{
    SettingsMap map;
    for (const auto &[key, value] : items)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

} // namespace

class TstThemeNotifier : public QObject
{
    Q_OBJECT

private slots:
    void loadFromPrefs_data()
    {
        QTest::addColumn<SettingsMap>("stored");
        QTest::addColumn<QString>("familyId");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("dyslexia");
        QTest::addColumn<double>("scale");
        // Variants are compared as integers. "light" gives 1 and "highContrast" gives 2, while 0
        // is what remains when no usable variant is stored.
        QTest::newRow("empty") << SettingsMap() << QStringLiteral("dracula") << 0 << false << 1.0;
        // Keys that have nothing to do with appearance, such as autoUpdate, are passed over and
        // don't make the load fail.
        QTest::newRow("all set") << prefs({{"themeFamily", QStringLiteral("nord")},
                                           {"themeVariant", QStringLiteral("light")},
                                           {"dyslexiaFont", true},
                                           {"uiScale", 1.25},
                                           {"autoUpdate", false}})
                                 << QStringLiteral("nord") << 1 << true << 1.25;
        QTest::newRow("highContrast") << prefs({{"themeVariant", QStringLiteral("highContrast")}})
                                      << QStringLiteral("dracula") << 2 << false << 1.0;
        // Variant names are matched by exact case. An unknown name falls back to the default and
        // the load still succeeds, unlike a value that isn't text at all.
        QTest::newRow("HighContrast") << prefs({{"themeVariant", QStringLiteral("HighContrast")}})
                                      << QStringLiteral("dracula") << 0 << false << 1.0;
        // A whole number is accepted for the scale and turned into a double.
        QTest::newRow("integer scale") << prefs({{"uiScale", qint64(2)}}) << QStringLiteral("dracula") << 0 << false
                                       << 2.0;
        // The scale is taken as stored, with no upper limit applied at 3.5.
        QTest::newRow("large scale kept")
            << prefs({{"uiScale", 3.5}}) << QStringLiteral("dracula") << 0 << false << 3.5;
        // The state keeps the unknown id while family() answers with Dracula, so saving later
        // doesn't overwrite the user's stored choice.
        QTest::newRow("unknown family kept") << prefs({{"themeFamily", QStringLiteral("solarized")}})
                                             << QStringLiteral("solarized") << 0 << false << 1.0;
        QTest::newRow("nulls are defaults") << prefs({{"themeFamily", BoxValue()}, {"uiScale", BoxValue()}})
                                            << QStringLiteral("dracula") << 0 << false << 1.0;
    }
    void loadFromPrefs()
    {
        QFETCH(SettingsMap, stored);
        QFETCH(QString, familyId);
        QFETCH(int, variant);
        QFETCH(bool, dyslexia);
        QFETCH(double, scale);
        ThemeNotifier holder;
        QSignalSpy changes(&holder, &StateNotifier::stateChanged);
        QVERIFY(holder.loadFromPrefs(stored));
        // One signal for the whole load, however many settings it held. Even an empty map, which
        // leaves the defaults, sends it.
        QCOMPARE(changes.count(), 1);
        const ThemeState &s = *holder.state();
        QCOMPARE(s.familyId(), familyId);
        QCOMPARE(int(s.variant()), variant);
        QCOMPARE(s.dyslexiaFont(), dyslexia);
        QCOMPARE(s.uiScale(), scale);
        QCOMPARE(&s.family(), themeById(familyId) ? themeById(familyId) : &draculaFamily());
    }

    void aWrongTypeChangesNothing_data()
    {
        QTest::addColumn<SettingsMap>("stored");
        QTest::newRow("number as family") << prefs({{"themeFamily", 3.0}});
        QTest::newRow("bool as variant") << prefs({{"themeVariant", true}});
        QTest::newRow("text as dyslexia") << prefs({{"dyslexiaFont", QStringLiteral("yes")}});
        QTest::newRow("text as scale") << prefs({{"uiScale", QStringLiteral("1.5")}});
    }
    void aWrongTypeChangesNothing()
    {
        QFETCH(SettingsMap, stored);
        ThemeNotifier holder;
        // Moves away from the default family first. A failed load that reset the state to Dracula
        // would otherwise look the same as one that left it alone.
        holder.setFamily(QStringLiteral("nord"));
        const auto before = holder.state();
        const Result<> r = holder.loadFromPrefs(stored);
        QVERIFY(!r);
        QVERIFY(!r.error().isEmpty());
        QCOMPARE(holder.state(), before);
    }

    // After a change all four appearance settings are written, in order and
    // each as its key's type: a scale stored by hand as 2 goes back as 2.0.
    void aChangeWritesTheFourSettings_data()
    {
        QTest::addColumn<SettingsMap>("stored");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("written");
        // Encodes one setting as the store would write it, so the expected bytes can be joined
        // frame by frame.
        const auto put = [](const char *key, const BoxValue &value) {
            return BoxCodec::encodePut(QString::fromLatin1(key), value).value();
        };
        QTest::newRow("defaults") << SettingsMap() << int(ThemeVariant::dark)
                                  << put("themeFamily", QStringLiteral("dracula")) +
                                         put("themeVariant", QStringLiteral("dark")) + put("dyslexiaFont", false) +
                                         put("uiScale", 1.0);
        // Only the variant is changed, yet the unknown family must be written back unchanged and
        // the scale as a double.
        QTest::newRow("a whole scale stored as 2")
            << prefs({{"themeFamily", QStringLiteral("solarized")}, {"uiScale", qint64(2)}}) << int(ThemeVariant::light)
            << put("themeFamily", QStringLiteral("solarized")) + put("themeVariant", QStringLiteral("light")) +
                   put("dyslexiaFont", false) + put("uiScale", 2.0);
    }
    void aChangeWritesTheFourSettings()
    {
        QFETCH(SettingsMap, stored);
        QFETCH(int, variant);
        QFETCH(QByteArray, written);
        const TestHome home;
        // Taken once from the map, so the seeded file and the expected beginning of the result
        // list the settings in the same order.
        const QList<std::pair<QString, BoxValue>> seeded(stored.keyValueBegin(), stored.keyValueEnd());
        QVERIFY(seedSettings(home, seeded));
        StorageService storage(&UserDirs::documentsDir);
        QVERIFY(QCoro::waitFor(storage.init()));
        LogService log([] { return QString(); });
        ThemeNotifier theme;
        // Declared last because it works with the three objects above, and so it is destroyed
        // before them.
        ThemePreferences preferences(theme, storage, log);
        // Has to come before the change. Without it the notifier would still hold its defaults,
        // and the second row would write dracula and 1.0 over solarized and 2.
        preferences.load();
        preferences.setVariant(ThemeVariant(variant));
        // The seeded bytes stay as they were and the four new entries are appended after them,
        // nothing being rewritten in place. QTRY_COMPARE keeps checking for a while, so the write
        // may finish after setVariant() returns.
        QTRY_COMPARE(readAll(home.storeDir() + QStringLiteral("/settings.dolm")), settingsBox(seeded) + written);
        QVERIFY(log.entries().isEmpty());
    }

    void settersNotifyEachTime()
    {
        ThemeNotifier holder;
        QSignalSpy changes(&holder, &StateNotifier::stateChanged);
        holder.setFamily(QStringLiteral("nord"));
        holder.setVariant(ThemeVariant::highContrast);
        holder.setUiScale(1.5);
        holder.setDyslexiaFont(true);
        holder.setDyslexiaFont(true);
        // Five calls give five signals. The second setDyslexiaFont(true) changes no value but
        // still notifies, so listeners can't take a signal as proof of a difference.
        QCOMPARE(changes.count(), 5);
        const ThemeState &s = *holder.state();
        QCOMPARE(s.familyId(), QStringLiteral("nord"));
        QCOMPARE(s.variant(), ThemeVariant::highContrast);
        QCOMPARE(s.uiScale(), 1.5);
        QVERIFY(s.dyslexiaFont());
        // The theme depends on family, variant and font flag. The scale of 1.5 is not passed to
        // buildKeldTheme(), so whoever draws has to read it from the state.
        QCOMPARE(s.themeData(), buildKeldTheme(*themeById(u"nord"), ThemeVariant::highContrast, true));
    }
};

QTEST_GUILESS_MAIN(TstThemeNotifier)
#include "tst_ThemeNotifier.moc"
