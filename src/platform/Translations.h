#pragma once

#include <QStringList>

class QCoreApplication;

// The program's texts in the user's language.
//
// The language is the system's: LANGUAGE, then LC_ALL, LC_MESSAGES and LANG,
// as Qt reads them, except that a C or POSIX locale keeps English. What has
// no translation reads in English. A language is looked for first in the
// translations folders of the data folders
// (~/.local/share/com.nimbrel.sonalyn/translations on Linux), so that a
// translator can try one without building the program, then among the
// built-in ones.
namespace Translations {

// Installs the translators on the running application. English carries the
// plural forms of the texts that count something, so it is always installed
// beneath the user's language.
void install(QCoreApplication &app);

// The folders searched, in order (the built-in ":/i18n" last).
QStringList searchPath();

} // namespace Translations
