#include "platform/MemoryTrim.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

#ifdef Q_OS_LINUX
struct Mapping
{
    quintptr start = 0, end = 0;
    bool fromFile = false;  // a file's pages, not anonymous memory
    bool unchanged = false; // read-only, private, and not one page copied for a change
};

void drop(const Mapping &mapping)
{
    if (mapping.fromFile && mapping.unchanged && mapping.end > mapping.start)
        ::madvise(reinterpret_cast<void *>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED);
}
#endif

} // namespace

void MemoryTrim::dropUnchangedFilePages()
{
#ifdef Q_OS_LINUX
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    // Each mapping: "start-end perms offset dev inode path", then its counts.
    // A library's relocated parts are read-only too, but their pages were
    // written before (they count as Anonymous): those must stay.
    Mapping current;
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping's first field is its range; a count's ends with ':'.
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            drop(current);
            current = {};
            const QList<QByteArray> range = fields[0].split('-');
            bool ok1 = false, ok2 = false;
            current.start = range.value(0).toULongLong(&ok1, 16);
            current.end = range.value(1).toULongLong(&ok2, 16);
            const QByteArray perms = fields[1];
            current.fromFile = ok1 && ok2 && fields[4] != "0" && fields.size() >= 6 && !fields[5].startsWith('[');
            current.unchanged = perms.size() == 4 && perms[1] == '-' && perms[3] == 'p';
            continue;
        }
        if (fields.size() >= 2 && fields[0] == "Anonymous:" && fields[1] != "0")
            current.unchanged = false;
    }
    drop(current);
#endif
}
