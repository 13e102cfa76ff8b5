#include "platform/Translations.h"

#include "platform/UserDirs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace {

constexpr auto BuiltIn = ":/i18n";

bool loadFirst(QTranslator &translator, const QLocale &locale, const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (translator.load(locale, name, QStringLiteral("_"), folder))
            return true;
    }
    return false;
}

// As gettext has it: a C or POSIX messages locale means the program's own
// texts, whatever LANGUAGE says (Qt would let LANGUAGE win).
bool plainC()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty())
            continue;
        return value == "C" || value == "POSIX" || value.startsWith("C.");
    }
    return false;
}

} // namespace

QStringList Translations::searchPath()
{
    QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QLatin1String(UserDirs::BundleIdentifier) + QLatin1String("/translations"),
        QStandardPaths::LocateDirectory);
    folders.append(QLatin1String(BuiltIn));
    return folders;
}

void Translations::install(QCoreApplication &app)
{
    // Parented to the application: translators must outlive every text.
    auto *english = new QTranslator(&app);
    if (english->load(QStringLiteral("sonalyn_en"), QLatin1String(BuiltIn)))
        QCoreApplication::installTranslator(english);

    if (plainC())
        return;
    const QLocale locale = QLocale::system();
    // Qt's own texts (the file dialogs' buttons, a line edit's menu), where
    // the system has them.
    auto *qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);

    // Installed last, so it is asked first.
    auto *own = new QTranslator(&app);
    if (loadFirst(*own, locale, QStringLiteral("sonalyn"), searchPath()))
        QCoreApplication::installTranslator(own);
}
