// The tray's menu and tooltip in the user's language, as the program builds
// them from a real PulseAudio server of the test's own, from none at all to
// one with an output and an input.
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#include "support/ShellFixture.h"

#include <QTest>
#include <QTranslator>

#include <functional>

class TstDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    void theTrayReadsInTheUsersLanguage()
    {
        // As the program installs them: English plural forms, then German.
        QTranslator english, german;
        QVERIFY(english.load(QStringLiteral(":/i18n/sonalyn_en.qm")));
        QVERIFY(german.load(QStringLiteral(":/i18n/sonalyn_de.qm")));
        QCoreApplication::installTranslator(&english);
        QCoreApplication::installTranslator(&german);
        auto server = std::make_unique<PrivateSoundServer>();
        auto f = std::make_unique<ShellFixture>();
        f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        f->showShell(1000, 700);
        struct Step
        {
            const char *what;
            std::function<bool()> make;
            QString heading; // a line of the menu, "# " for a heading
            bool inToolTip;  // the heading also says why under the tooltip's name
        };
        const QList<Step> steps{
            {"no server at all", [] { return true; },
             QStringLiteral("# Der Soundserver (PulseAudio oder PipeWire) ist nicht erreichbar"), true},
            {"a server without devices", [&server] { return server->start().isEmpty(); },
             QStringLiteral("# Der Soundserver meldet keine Geräte"), true},
            {"an output plugged in",
             [&server] {
                 return server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0;
             },
             QStringLiteral("# Ausgabegeräte"), false},
            {"an input too",
             [&server] { return server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic")) >= 0; },
             QStringLiteral("# Eingabegeräte"), false},
        };
        for (const Step &step : steps) {
            QVERIFY2(step.make(), step.what);
            QTRY_VERIFY2_WITH_TIMEOUT(
                f->tray.lines().contains(step.heading),
                qPrintable(QLatin1String(step.what) + QStringLiteral(": ") + f->tray.lines().join(u'|')), 10000);
            QCOMPARE(
                f->tray.lines().mid(f->tray.lines().size() - 3),
                (QStringList{QStringLiteral("Sonalyn anzeigen"), QStringLiteral("---"), QStringLiteral("Beenden")}));
            if (step.inToolTip)
                QCOMPARE(f->tray.toolTip, QStringLiteral("Sonalyn\n") + step.heading.mid(2));
        }
        f.reset();
        server.reset();
        QCoreApplication::removeTranslator(&german);
        QCoreApplication::removeTranslator(&english);
    }
};

QTEST_MAIN(TstDesktopIntegration)
#include "tst_DesktopIntegration.moc"
