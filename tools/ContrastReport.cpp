// Writes the contrast of every colour set's main text pairings as a page:
//   contrast_report docs/accessibility.md
#include "core/theme/ContrastReport.h"

#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("accessibility.md");
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ContrastReport::markdown().toUtf8()) < 0 ||
        !file.commit()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
