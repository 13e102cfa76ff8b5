#include "core/theme/ThemeFamily.h"
#include "core/theme/ThemeNotifier.h"
#include "providers/AudioDevicesNotifier.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/ImportPreviewDialog.h"
#include "ui/widgets/OverlayDialog.h"
#include "ui/widgets/UpdateDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

namespace {

// One text of the accessibility tree, at its place: the child indexes from
// the window down, and which of the object's texts it is.
struct Spoken
{
    QString where; // the page or dialog, and the place in it
    QString role;
    QString text;
};

// A page or dialog as the tree speaks it, and what of it is drawn clipped.
struct Reading
{
    QList<Spoken> texts;
    QStringList clipped;
};

// The texts that stay the same in every language (device names, ids,
// numbers, theme family names, the program's and maker's names, log lines),
// from the list the pseudo-translation test keeps, untranslated.json.
class Exemptions
{
public:
    explicit Exemptions(const QStringList &deviceNames)
    {
        QFile file(QStringLiteral(SONALYN_UNTRANSLATED));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("can't read %s", SONALYN_UNTRANSLATED);
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            const QJsonArray where = entry.value(QLatin1String("where")).toArray();
            if (!where.isEmpty() && !where.contains(QLatin1String("window")))
                continue;
            const QString names = entry.value(QLatin1String("names")).toString();
            if (names == QLatin1String("device names")) {
                for (const QString &name : deviceNames)
                    _patterns << QRegularExpression(QRegularExpression::escape(name));
            } else if (names == QLatin1String("theme family names")) {
                for (const ThemeFamily &family : themeFamilies)
                    _patterns << QRegularExpression(QRegularExpression::escape(family.name()));
            } else {
                // Python's (?:…) and \b read the same here.
                _patterns << QRegularExpression(entry.value(QLatin1String("pattern")).toString());
            }
        }
        std::sort(_patterns.begin(), _patterns.end(),
                  [](const auto &a, const auto &b) { return a.pattern().size() > b.pattern().size(); });
    }

    // Whether anything of `text` is left to translate once what is exempt is out.
    bool translatable(QString text) const
    {
        for (const QRegularExpression &pattern : _patterns)
            text.replace(pattern, QStringLiteral(" "));
        static const QRegularExpression letter(QStringLiteral("[^\\W\\d_]"));
        return text.contains(letter);
    }

private:
    QList<QRegularExpression> _patterns;
};

QString visibleText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QString text = label->text();
    return text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

// What of `widget`'s own text its size cuts off: a line wider than the
// label, wrapped lines taller than it, a button narrower than its text and
// icon need.
QString clipping(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (visibleText(label).trimmed().isEmpty())
            return {};
        if (label->wordWrap()) {
            // A word can't be wrapped: the longest one must fit the width.
            const int widest = label->minimumSizeHint().width();
            if (widest > label->width())
                return QStringLiteral("needs %1 px of width for its longest word, has %2")
                    .arg(widest)
                    .arg(label->width());
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                return QStringLiteral("needs %1 px of height at its width of %2, has %3")
                    .arg(needed)
                    .arg(label->width())
                    .arg(label->height());
        } else {
            const int needed = label->minimumSizeHint().width();
            if (needed > label->width())
                return QStringLiteral("needs %1 px of width, has %2").arg(needed).arg(label->width());
        }
        return {};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->text().trimmed().isEmpty())
            return {};
        const QSize needed = button->sizeHint();
        if (needed.width() > button->width())
            return QStringLiteral("needs %1 px of width, has %2").arg(needed.width()).arg(button->width());
    }
    return {};
}

// The devices the page shows: the built-in pair, an output the user names,
// one named and then gone (Not connected), an input hidden.
QByteArray report(bool withDock)
{
    QByteArray items;
    for (const auto &[name, kind] : {std::pair{"MacBook Pro Speakers", "output"},
                                     std::pair{"Studio Headphones", "output"}, std::pair{"Old Dock", "output"},
                                     std::pair{"MacBook Pro Microphone", "input"}, std::pair{"USB Mic", "input"}}) {
        if (withDock || QByteArray(name) != "Old Dock")
            items += (items.isEmpty() ? "" : ",") + QByteArray("{\"_name\":\"") + name + "\",\"coreaudio_device_" +
                     kind + "\":\"spdisplays_yes\"}";
    }
    return "{\"SPAudioDataType\":[{\"_items\":[" + items + "]}]}";
}

// Names the user or a names file gives, never translated.
const QStringList givenNames{QStringLiteral("Cans"), QStringLiteral("Dock"),   QStringLiteral("Studio"),
                             QStringLiteral("Desk"), QStringLiteral("Office"), QStringLiteral("Scarlett 2i2 USB")};

QString textOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return visibleText(label);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

void read(QAccessibleInterface *object, const QString &where, const QString &path, Reading &into)
{
    if (!object || !object->isValid() || object->state().invisible)
        return;
    const QString role = QString::number(object->role());
    for (auto [kind, name] :
         {std::pair{QAccessible::Name, "name"}, std::pair{QAccessible::Description, "description"}}) {
        const QString text = object->text(kind);
        if (!text.trimmed().isEmpty())
            into.texts.append({where + path + QLatin1Char(':') + QLatin1String(name), role, text});
    }
    if (QWidget *widget = qobject_cast<QWidget *>(object->object()); widget && widget->isVisible()) {
        const QString cut = clipping(widget);
        if (!cut.isEmpty())
            into.clipped << QStringLiteral("%1: %2 \"%3\" %4")
                                .arg(where, QString::fromLatin1(widget->metaObject()->className()), textOf(widget),
                                     cut);
    }
    for (int i = 0; i < object->childCount(); ++i)
        read(object->child(i), where, path + QLatin1Char('/') + QString::number(i), into);
}

} // namespace

// Every page and the dialogs that can be opened from them, read through the
// accessibility tree once in English and once in German (the devices page
// with a device named, one not connected and one hidden): every text that
// is not exempt differs from its English, and no label or button is drawn
// narrower or shorter than its German text needs, at 100 % and at 200 %.
class TstGerman : public QObject
{
    Q_OBJECT

    // The window and its dialogs in one language, at one scale.
    Reading readAll(bool german, double scale, QStringList *deviceNames = nullptr)
    {
        QTranslator english, translation;
        if (!english.load(QStringLiteral(":/i18n/sonalyn_en.qm")))
            qFatal("no built-in English plural forms");
        QCoreApplication::installTranslator(&english);
        if (german) {
            if (!translation.load(QStringLiteral(":/i18n/sonalyn_de.qm")))
                qFatal("no built-in German");
            QCoreApplication::installTranslator(&translation);
        }
        Reading reading;
        {
            ShellFixture f;
            seedSettings(f.home, {{QStringLiteral("uiScale"), scale}, {QStringLiteral("notConnectedOpen"), true}});
            f.profiler.setReport(report(true));
            AppShell &shell = f.showShell(1000, 700);
            f.waitForAppearance();
            QWidget *window = &f.window;
            if (!QTest::qWaitFor([&] { return !f.root->devices().state()->devices().isEmpty(); }))
                qWarning("no devices were listed");
            DeviceMemory &memory = f.root->memory();
            const auto id = [](AudioDeviceType type, const char *name) {
                return AudioDevice::idFor(type, QString::fromLatin1(name));
            };
            if (!QCoro::waitFor(
                    memory.renameDevice(id(AudioDeviceType::output, "Studio Headphones"), QStringLiteral("Cans"))) ||
                !QCoro::waitFor(memory.renameDevice(id(AudioDeviceType::output, "Old Dock"), QStringLiteral("Dock"))) ||
                !QCoro::waitFor(memory.setHidden(id(AudioDeviceType::input, "USB Mic"), true)))
                qWarning("the devices were not named and hidden");
            f.profiler.setReport(report(false));
            QCoro::waitFor(f.root->devices().refresh());
            if (!QTest::qWaitFor([&] { return !f.root->devices().state()->away().isEmpty(); }))
                qWarning("no device was listed as not connected");
            if (deviceNames) {
                for (const AudioDevice &device : f.root->devices().state()->devices())
                    *deviceNames << device.systemName();
                *deviceNames << QStringLiteral("Old Dock") << givenNames;
            }
            const QStringList pages{QStringLiteral("devices"), QStringLiteral("settings"), QStringLiteral("about"),
                                    QStringLiteral("log")};
            for (int i = 0; i < pages.size(); ++i) {
                shell.select(i);
                QTest::qWait(200); // the page's queued first fill
                QCoreApplication::processEvents();
                read(QAccessible::queryAccessibleInterface(window), pages[i], QString(), reading);
                if (i == 1) {
                    auto *settings = qobject_cast<SettingsScreen *>(shell.currentPage());
                    settings->clearAllButton()->click();
                    auto *dialog = window->findChild<OverlayDialog *>();
                    if (dialog) {
                        QCoreApplication::processEvents();
                        read(QAccessible::queryAccessibleInterface(dialog), QStringLiteral("clear-all dialog"),
                             QString(), reading);
                        dialog->reject();
                    }
                }
            }
            // The devices page's dialogs: Forget on the device not connected,
            // and the import preview with a name it adds and one it changes.
            shell.select(0);
            QCoreApplication::processEvents();
            if (auto *home = qobject_cast<HomeScreen *>(shell.currentPage())) {
                if (DeviceSection *away = home->notConnectedSection(AudioDeviceType::output);
                    away && !away->actionButtons().isEmpty()) {
                    away->actionButtons().first()->click();
                    if (auto *dialog = window->findChild<OverlayDialog *>(QStringLiteral("forgetDialog"))) {
                        QCoreApplication::processEvents();
                        read(QAccessible::queryAccessibleInterface(dialog), QStringLiteral("forget dialog"), QString(),
                             reading);
                        dialog->reject();
                    }
                }
            }
            NamesTransfer::Plan plan;
            plan.added = 1;
            plan.additions = {
                {QStringLiteral("macos-out-1"), QStringLiteral("Scarlett 2i2 USB"), QStringLiteral("Studio")}};
            plan.conflicts = {{id(AudioDeviceType::output, "MacBook Pro Speakers"),
                               QStringLiteral("MacBook Pro Speakers"), QStringLiteral("Desk"),
                               QStringLiteral("Office")}};
            auto *preview = new ImportPreviewDialog(&shell, plan);
            preview->open();
            QCoreApplication::processEvents();
            read(QAccessible::queryAccessibleInterface(preview), QStringLiteral("import preview"), QString(), reading);
            preview->reject();
            auto *update = new UpdateDialog(&shell, {true, QStringLiteral("1.1.0"), QString(), QString()},
                                            QStringLiteral("1.0.2"), {});
            update->open();
            QCoreApplication::processEvents();
            read(QAccessible::queryAccessibleInterface(update), QStringLiteral("update dialog"), QString(), reading);
            update->reject();
        }
        QCoreApplication::removeTranslator(&translation);
        QCoreApplication::removeTranslator(&english);
        return reading;
    }

private slots:
    void everyTextIsGermanAndNoneIsClipped_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("200 %") << 2.0;
    }

    void everyTextIsGermanAndNoneIsClipped()
    {
        QFETCH(double, scale);
        QStringList deviceNames;
        const Reading english = readAll(false, scale, &deviceNames);
        const Reading german = readAll(true, scale);
        const Exemptions exempt(deviceNames);

        QHash<QString, QString> englishAt;
        for (const Spoken &s : english.texts)
            englishAt.insert(s.where, s.text);
        QStringList untranslated;
        for (const Spoken &s : german.texts) {
            const auto found = englishAt.constFind(s.where);
            if (found != englishAt.cend() && *found == s.text && exempt.translatable(s.text) &&
                !untranslated.contains(s.text))
                untranslated << s.text;
        }
        // In English nothing is clipped either; were it, the German reading
        // would not say what German broke.
        QVERIFY2(english.clipped.isEmpty(),
                 qPrintable(QStringLiteral("clipped in English:\n  ") + english.clipped.join(QStringLiteral("\n  "))));
        QStringList report;
        if (!untranslated.isEmpty())
            report << QStringLiteral("%1 texts read in English:\n  %2")
                          .arg(untranslated.size())
                          .arg(untranslated.join(QStringLiteral("\n  ")));
        if (!german.clipped.isEmpty())
            report << QStringLiteral("%1 texts are clipped:\n  %2")
                          .arg(german.clipped.size())
                          .arg(german.clipped.join(QStringLiteral("\n  ")));
        QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TstGerman)
#include "tst_German.moc"
