#include "core/storage/Box.h"

#include "core/storage/BoxCodec.h"
#include "core/storage/BoxScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <fcntl.h>
#include <qcoro/qcorofuture.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Changes queued while the disk is busy go out together, behind one sync.
constexpr size_t MaxFramesPerJob = 256;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(Store)
};

// `what` is the untranslated text, with the path as %1 and the system's
// reason as %2: translated here, after `error` was read, as a translator
// may change errno.
Error fileError(const char *what, const QString &path, int error)
{
    const QString reason = systemError(error);
    return Error{Text::tr(what).arg(QDir::toNativeSeparators(path), reason)};
}

QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

bool exists(const QString &path)
{
    struct stat st;
    return ::stat(encodedPath(path).constData(), &st) == 0;
}

// The store is its user's alone: no other user may read the names, nor take
// a box's lock (flock needs no more than a read-only handle), which would
// keep the owner's program and commands out.
constexpr mode_t PrivateFolder = 0700;
constexpr mode_t PrivateFile = 0600;

bool widerThanPrivate(mode_t mode)
{
    return (mode & (S_IRWXG | S_IRWXO)) != 0;
}

// Takes the group's and others' rights off the folder or file of an older
// store. A file system without modes, or a folder that is not ours, keeps
// what it has: the store works there as it did.
void tighten(const QString &folder)
{
    struct stat st;
    if (::stat(encodedPath(folder).constData(), &st) == 0 && widerThanPrivate(st.st_mode))
        (void)::chmod(encodedPath(folder).constData(), st.st_mode & S_IRWXU);
}

void tighten(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && widerThanPrivate(st.st_mode))
        (void)::fchmod(fd, st.st_mode & S_IRWXU);
}

// Writes all of `data`, at `offset` or (when it is negative) at the file
// position; false (with errno set) on any failure or short write.
bool writeAll(int fd, const char *data, qsizetype size, qint64 offset = -1)
{
    while (size > 0) {
        const ssize_t n =
            offset >= 0 ? ::pwrite(fd, data, size_t(size), off_t(offset)) : ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// Reads up to `size` bytes from the start; the count read, or -1 on error.
qsizetype readAll(int fd, char *data, qsizetype size)
{
    qsizetype total = 0;
    while (total < size) {
        const ssize_t n = ::pread(fd, data + total, size_t(size - total), off_t(total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

// Asks that what was written to `fd` reach stable storage. (macOS's fsync
// stops at the drive's cache.)
bool syncData(int fd)
{
#ifdef F_FULLFSYNC
    return ::fcntl(fd, F_FULLFSYNC) == 0 || ::fsync(fd) == 0;
#else
    return ::fdatasync(fd) == 0;
#endif
}

Box::FaultInjector &faultInjector()
{
    static Box::FaultInjector injector;
    return injector;
}

// True (with errno set) when a fault is injected into `operation`.
bool injected(Box::FileOperation operation)
{
    const auto &injector = faultInjector();
    const int error = injector ? injector(operation) : 0;
    if (error != 0)
        errno = error;
    return error != 0;
}

// Asks that the entries of `dir` reach stable storage: a file made or
// renamed in it is not there after a power cut until they have. False (with
// errno set) when that failed. A folder this may not read, or a file system
// that syncs no folders, leaves nothing to do, and is no failure.
bool syncFolder(const QString &dir)
{
    if (injected(Box::FileOperation::syncFolder))
        return false;
    const int fd = ::open(encodedPath(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EBADF;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

Error folderError(const QString &dir, int error)
{
    return fileError(QT_TRANSLATE_NOOP("Store", "Could not save the folder %1: %2"), dir, error);
}

// Makes `dir` and whatever is missing above it, as mkdir -p does, `dir`
// itself with `mode`; each new folder is synced into the one that holds it.
Result<> makeFolder(const QString &dir, mode_t mode)
{
    if (exists(dir))
        return {};
    const QString parent = QFileInfo(dir).path();
    if (parent != dir)
        if (Result<> made = makeFolder(parent, 0777); !made)
            return made;
    if (::mkdir(encodedPath(dir).constData(), mode) != 0)
        return errno == EEXIST
                   ? Result<>()
                   : Result<>(Error{Text::tr("Could not create the folder %1").arg(QDir::toNativeSeparators(dir))});
    if (!syncFolder(parent))
        return folderError(parent, errno);
    return {};
}

// One thread for every box's file work, so no write ever waits behind
// another box's or passes one of its own.
QThreadPool &storeThread()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("store"));
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

// On standard error: a command opens the store too, and its standard output
// is what it was asked for (`sonalyn list --json`).
QFuture<Result<int>> finished(Result<int> result)
{
    QPromise<Result<int>> done;
    done.addResult(std::move(result));
    done.finish();
    return done.future();
}

void printLine(const char *line)
{
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
}

} // namespace

// One turn of file work: appends (each frame written on its own, then one
// sync for all), a clear, or a compaction. Made on the owner's thread, run on
// the store's (or the owner's, when draining), finished on the owner's.
struct Box::Job
{
    Op::Kind kind = Op::Kind::Append;
    std::vector<QByteArray> frames; // Append: one a change; Compact: the frames kept, in file order
    int supersededBefore = 0;       // Compact

    std::vector<Result<>> written; // Append: each frame in the file and synced, or why not
    Result<> result;               // Clear, Compact
    bool renamed = false;          // Compact: the compacted file took the box file's place
    bool cut = false;              // Clear: the file is empty
    qint64 size = 0;               // the file's, once done

    void run(File &file);
    void runAppends(File &file);
    void runClear(File &file);
    void runCompact(File &file);
};

void Box::setFaultInjector(FaultInjector injector)
{
    faultInjector() = std::move(injector);
}

Box::Box(QString homeDir, QString name, int lockFd, int fd)
    : _lockFd(lockFd)
    , _file{std::move(homeDir), std::move(name), fd}
{}

Box::~Box()
{
    // Owners drain at exit; this only finishes what is left, within bounds.
    drain(std::chrono::seconds(5));
    if (_inFlight)
        storeThread().waitForDone(); // it writes into _file
    for (const auto &op : _queue) {
        op->done.addResult(Error{Text::tr("The store closed before the change was saved")});
        op->done.finish();
    }
    if (_file.fd >= 0)
        ::close(_file.fd);
    if (_lockFd >= 0)
        ::close(_lockFd); // releases the lock
}

QString Box::File::path() const
{
    return home + QLatin1Char('/') + name + QStringLiteral(".dolm");
}

QString Box::filePath() const
{
    return _file.path();
}

Result<std::unique_ptr<Box>> Box::open(const QString &homeDir, const QString &boxName)
{
    try {
        return _open(homeDir, boxName);
    } catch (const std::bad_alloc &) {
        return Error{Text::tr("Not enough memory to load the store box \"%1\"").arg(boxName)};
    }
}
Result<std::unique_ptr<Box>> Box::_open(const QString &homeDir, const QString &boxName)
{
    if (homeDir.isEmpty())
        return Error{Text::tr("No home directory is set for the store")};
    const QString name = boxName.toLower();
    const QString base = homeDir + QLatin1Char('/') + name;
    const QString boxPath = base + QStringLiteral(".dolm");
    const QString compactPath = base + QStringLiteral(".dolmc");
    const QString lockPath = base + QStringLiteral(".lock");

    if (Result<> made = makeFolder(homeDir, PrivateFolder); !made)
        return made.toError();
    if (!QFileInfo(homeDir).isDir())
        return Error{Text::tr("Could not create the folder %1").arg(QDir::toNativeSeparators(homeDir))};
    tighten(homeDir);

    // The lock comes first: a second copy that is refused must not have
    // touched the running copy's files (its compaction file above all). Its
    // mode is tightened even so, so that no one else opens it from now on.
    bool madeFiles = !exists(lockPath); // or renamed in: then the folder is synced once all are there
    const int lockFd = ::open(encodedPath(lockPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, PrivateFile);
    if (lockFd < 0)
        return fileError(QT_TRANSLATE_NOOP("Store", "Could not open the lock file %1: %2"), lockPath, errno);
    tighten(lockFd);
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lockFd);
        // Said by this refusal itself: a look afterwards could find the
        // holder gone, and a look that locks could refuse another's open.
        if (error == EWOULDBLOCK)
            return Error{Text::tr("Another running copy of Sonalyn is using the store (%1 is locked)")
                             .arg(QDir::toNativeSeparators(lockPath)),
                         Error::Kind::heldElsewhere};
        return fileError(QT_TRANSLATE_NOOP("Store", "Could not lock %1: %2"), lockPath, error);
    }
    if (::ftruncate(lockFd, 0) != 0) {
        // The lock file only has to exist; its length does not matter.
    }
    auto failWith = [lockFd](Error error) -> Result<std::unique_ptr<Box>> {
        ::close(lockFd);
        return error;
    };

    if (exists(boxPath)) {
        if (exists(compactPath))
            ::unlink(encodedPath(compactPath).constData()); // an unfinished compaction
    } else {
        madeFiles = true; // restored here, or made below
        if (exists(compactPath)) {
            printLine("Restoring compacted file.");
            if (::rename(encodedPath(compactPath).constData(), encodedPath(boxPath).constData()) != 0)
                return failWith(fileError(QT_TRANSLATE_NOOP("Store", "Could not restore %1: %2"), boxPath, errno));
        }
    }

    const int fd = ::open(encodedPath(boxPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, PrivateFile);
    if (fd < 0)
        return failWith(fileError(QT_TRANSLATE_NOOP("Store", "Could not open %1: %2"), boxPath, errno));
    std::unique_ptr<Box> box(new Box(homeDir, name, lockFd, fd));
    tighten(fd);
    // Before any change is written into it: a change synced into a file
    // whose name is not on the disk yet could go with it.
    if (madeFiles && !syncFolder(homeDir))
        return folderError(homeDir, errno);

    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fileError(QT_TRANSLATE_NOOP("Store", "Could not read %1: %2"), boxPath, errno);
    if (!S_ISREG(st.st_mode))
        return Error{Text::tr("%1 is not a regular file").arg(QDir::toNativeSeparators(boxPath))};
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    const qsizetype size = readAll(fd, data.data(), data.size());
    if (size < 0)
        return fileError(QT_TRANSLATE_NOOP("Store", "Could not read %1: %2"), boxPath, errno);
    data.truncate(size);

    auto scan = BoxScan::scan(data);
    if (!scan)
        return Error{QDir::toNativeSeparators(boxPath) + QStringLiteral(": ") + scan.error()};
    box->_entries = std::move(scan.value().entries);
    box->_superseded = scan.value().superseded;
    box->_nextSeq = quint64(scan.value().goodFrames) + 1;
    const qint64 pos = scan.value().intactLength;
    if (scan.value().badFrame) {
        printLine("Recovering corrupted box.");
        if (::ftruncate(fd, off_t(pos)) != 0)
            return fileError(QT_TRANSLATE_NOOP("Store", "Could not repair %1: %2"), boxPath, errno);
    }
    box->_file.size = pos;
    box->_writeOffset = pos;
    return box;
}

BoxValue Box::value(const BoxKey &key, const BoxValue &defaultValue) const
{
    const auto it = _entries.find(key);
    return it == _entries.end() ? defaultValue : it->second.value;
}

QList<BoxKey> Box::keys() const
{
    QList<BoxKey> keys;
    keys.reserve(count());
    for (const auto &item : _entries)
        keys.append(item.first);
    return keys;
}

// Each awaits its future as a named variable: GCC 12 destroys a temporary
// operand of co_await twice.
QCoro::Task<Result<>> Box::put(BoxKey key, BoxValue value)
{
    const QFuture<Result<int>> done = _change(std::move(key), std::move(value));
    const Result<int> result = co_await done;
    if (!result)
        co_return result.toError();
    co_return {};
}

QCoro::Task<Result<>> Box::remove(BoxKey key)
{
    const QFuture<Result<int>> done = _change(std::move(key), std::nullopt);
    const Result<int> result = co_await done;
    if (!result)
        co_return result.toError();
    co_return {};
}

QCoro::Task<Result<int>> Box::clear()
{
    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Clear;
    _lastClear = _enqueue(std::move(op));
    const QFuture<Result<int>> done = _lastClear;
    co_return co_await done;
}

QCoro::Task<> Box::clearsDone()
{
    // The file's work runs in call order: once the last clear is done, all are.
    const QFuture<Result<int>> last = _lastClear;
    if (!last.isFinished())
        (void)co_await last;
}

QFuture<Result<int>> Box::_enqueue(std::unique_ptr<Op> op)
{
    op->seq = _nextSeq++;
    QFuture<Result<int>> done = op->done.future();
    _queue.push_back(std::move(op));
    _schedule();
    return done;
}

QFuture<Result<int>> Box::_change(BoxKey key, std::optional<BoxValue> value)
{
    const auto it = _entries.find(key);
    if (!value && it == _entries.end())
        return finished(0); // nothing to delete, nothing to write
    Result<QByteArray> frame = value ? BoxCodec::encodePut(key, *value) : BoxCodec::encodeDelete(key);
    if (!frame)
        return finished(frame.toError());

    auto op = std::make_unique<Op>();
    Op &change = *op;
    change.key = std::move(key);
    change.frame = std::move(frame).value();
    if (it != _entries.end()) {
        change.previous = std::move(it->second);
        ++_superseded;
    }
    QFuture<Result<int>> done = _enqueue(std::move(op));
    // Memory changes now; readers see the change before it is written.
    if (value)
        _entries.insert_or_assign(change.key, BoxEntry{std::move(*value), change.frame, change.seq});
    else
        _entries.erase(it);
    return done;
}

void Box::_schedule()
{
    if (_scheduled || _inFlight || _queue.empty())
        return;
    _scheduled = true;
    // Queued, so that the changes of one turn of the loop go out together.
    QMetaObject::invokeMethod(this, &Box::_startNext, Qt::QueuedConnection);
}

void Box::_startNext()
{
    _scheduled = false;
    if (_inFlight || _queue.empty())
        return;
    _inFlight = _nextJob();
    storeThread().start([this, job = _inFlight] {
        job->run(_file);
        // The destructor waits for this thread, and a call posted to a box
        // goes with it.
        QMetaObject::invokeMethod(
            this, [this, job] { _finish(job); }, Qt::QueuedConnection);
    });
}

std::shared_ptr<Box::Job> Box::_nextJob()
{
    auto job = std::make_shared<Job>();
    const Op &front = *_queue.front();
    job->kind = front.kind;
    if (front.kind == Op::Kind::Append) {
        for (const auto &op : _queue) {
            if (op->kind != Op::Kind::Append || job->frames.size() == MaxFramesPerJob)
                break;
            job->frames.push_back(op->frame);
        }
    } else if (front.kind == Op::Kind::Compact) {
        job->supersededBefore = _superseded;
        // Whatever was issued before the compaction is settled now: the frames
        // to keep are the live ones in the file, and those a pending change
        // would bring back if it failed.
        std::vector<std::pair<quint64, QByteArray>> kept;
        kept.reserve(_entries.size());
        for (const auto &[key, entry] : _entries)
            if (entry.seq < front.seq)
                kept.emplace_back(entry.seq, entry.frame);
        for (const auto &op : _queue)
            if (op->previous && op->previous->seq < front.seq)
                kept.emplace_back(op->previous->seq, op->previous->frame);
        std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        job->frames.reserve(kept.size());
        for (auto &item : kept)
            job->frames.push_back(std::move(item.second));
    }
    return job;
}

void Box::_finish(const std::shared_ptr<Job> &job)
{
    if (job != _inFlight)
        return; // already finished by drain
    _inFlight.reset();
    _writeOffset = job->size;
    auto next = [this] {
        std::unique_ptr<Op> op = std::move(_queue.front());
        _queue.pop_front();
        return op;
    };
    switch (job->kind) {
    case Op::Kind::Append:
        for (Result<> &written : job->written)
            _appended(*next(), std::move(written));
        break;
    case Op::Kind::Clear: {
        const std::unique_ptr<Op> op = next();
        Result<int> result = job->result.toError();
        if (job->cut) {
            // The file is empty, synced or not. Changes issued after the clear
            // stay: they are written after it.
            result = int(std::erase_if(_entries, [&op](const auto &item) { return item.second.seq < op->seq; }));
            for (auto &later : _queue)
                if (later->previous && later->previous->seq < op->seq)
                    later->previous.reset();
            _superseded = 0;
            if (!job->result)
                result = job->result.toError();
        }
        op->done.addResult(result);
        op->done.finish();
        break;
    }
    case Op::Kind::Compact: {
        const std::unique_ptr<Op> op = next();
        // What was superseded while it ran is still in the file.
        if (job->renamed)
            _superseded = std::max(0, _superseded - job->supersededBefore);
        // The change that set it off had its frame synced before the
        // compaction began: it is saved, whatever became of the compaction.
        op->done.addResult(0);
        op->done.finish();
        if (job->result)
            _compactionPending = false;
        else // stays pending: a failing disk is not asked to copy the box again after each change
            emit compactionFailed(job->result.error());
        break;
    }
    }
    _schedule();
}

void Box::_appended(Op &op, Result<> written)
{
    if (!written) {
        _rollBack(op);
        op.done.addResult(written.toError());
        op.done.finish();
        return;
    }
    const bool compact = _superseded > 60 && double(_superseded) / double(_entries.size()) > 0.15;
    if (compact && !_compactionPending) {
        _compactionPending = true;
        auto compaction = std::make_unique<Op>();
        compaction->kind = Op::Kind::Compact;
        compaction->done = std::move(op.done); // this change completes once the compaction has run
        (void)_enqueue(std::move(compaction));
        return;
    }
    if (compact)
        _superseded = 0;
    op.done.addResult(0);
    op.done.finish();
}

// Memory goes back to what the change replaced; but a later change of the
// key that is still pending stays, and a failure of it then brings back
// what this one replaced.
void Box::_rollBack(Op &op)
{
    const bool replaced = op.previous.has_value();
    const auto later = std::find_if(_queue.begin(), _queue.end(), [&op](const std::unique_ptr<Op> &other) {
        return other->kind == Op::Kind::Append && other->key == op.key;
    });
    if (later != _queue.end())
        (*later)->previous = std::move(op.previous);
    else if (replaced)
        _entries.insert_or_assign(op.key, std::move(*op.previous));
    else
        _entries.erase(op.key);
    if (replaced && _superseded > 0)
        --_superseded;
}

bool Box::drain(std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    auto left = [&] { return std::max(qint64(0), qint64(timeout.count()) - timer.elapsed()); };
    while (_inFlight || !_queue.empty()) {
        if (_inFlight) {
            if (!storeThread().waitForDone(int(left())))
                return false;
        } else {
            if (left() == 0)
                return false;
            _inFlight = _nextJob();
            _inFlight->run(_file);
        }
        const std::shared_ptr<Job> job = _inFlight;
        _finish(job);
        // Their waiters go on now, and may have more to write.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
    }
    return true;
}

void Box::Job::run(File &file)
{
    switch (kind) {
    case Op::Kind::Append:
        runAppends(file);
        break;
    case Op::Kind::Clear:
        runClear(file);
        break;
    case Op::Kind::Compact:
        runCompact(file);
        break;
    }
    size = file.size;
}

void Box::Job::runAppends(File &file)
{
    const qint64 start = file.size;
    bool wrote = false;
    for (const QByteArray &frame : frames) {
        file.repair();
        if (file.broken) {
            written.push_back(Error{Text::tr("The store file %1 is damaged after an earlier failed write")
                                        .arg(QDir::toNativeSeparators(file.path()))});
            continue;
        }
        if (injected(FileOperation::append) || !writeAll(file.fd, frame.constData(), frame.size(), file.size)) {
            const int error = errno;
            // A partial frame left behind would make the next open drop every
            // later change along with it; until it is cut, nothing is appended.
            if (injected(FileOperation::cutBack) || ::ftruncate(file.fd, off_t(file.size)) != 0)
                file.broken = true;
            written.push_back(fileError(QT_TRANSLATE_NOOP("Store", "Could not write to %1: %2"), file.path(), error));
            continue;
        }
        written.emplace_back();
        file.size += frame.size();
        wrote = true;
    }
    if (!wrote)
        return;
    if (injected(FileOperation::sync) || !syncData(file.fd) || !file.syncFolderIfNeeded()) {
        // After a failed sync nothing says what reached the disk: none of
        // these changes is kept, and the file goes back to where they began.
        const Error error = fileError(QT_TRANSLATE_NOOP("Store", "Could not save %1: %2"), file.path(), errno);
        for (auto &w : written)
            if (w)
                w = error;
        file.size = start;
        if (::ftruncate(file.fd, off_t(start)) != 0)
            file.broken = true;
    }
}

void Box::File::repair()
{
    if (!broken)
        return;
    if (needsReopen) {
        // The file on disk is complete (the rename was done); take it up again.
        const int reopened =
            injected(FileOperation::reopen) ? -1 : ::open(encodedPath(path()).constData(), O_RDWR | O_CLOEXEC);
        if (reopened < 0)
            return;
        struct stat st;
        if (::fstat(reopened, &st) != 0 || qint64(st.st_size) < size) {
            ::close(reopened);
            return;
        }
        ::close(fd);
        fd = reopened;
        needsReopen = false;
    }
    // Cut back what a failed append may have left.
    if (injected(FileOperation::cutBack) || ::ftruncate(fd, off_t(size)) != 0)
        return;
    broken = false;
}

void Box::Job::runClear(File &file)
{
    file.repair();
    if (file.broken || injected(FileOperation::clear) || ::ftruncate(file.fd, 0) != 0) {
        const int error = file.broken ? EIO : errno;
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not clear %1: %2"), file.path(), error);
        return;
    }
    file.size = 0;
    cut = true;
    // The file is empty now, synced or not: memory follows it, and a failed
    // sync is still told.
    if (injected(FileOperation::sync) || !syncData(file.fd) || !file.syncFolderIfNeeded())
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not save %1: %2"), file.path(), errno);
}

void Box::Job::runCompact(File &file)
{
    file.repair();
    if (file.broken) {
        result = Error{Text::tr("The store file is damaged")};
        return;
    }
    const QString compactPath = file.home + QLatin1Char('/') + file.name + QStringLiteral(".dolmc");
    const QByteArray compactName = encodedPath(compactPath);
    const int out = injected(FileOperation::openCompaction)
                        ? -1
                        : ::open(compactName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PrivateFile);
    if (out < 0) {
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not create %1: %2"), compactPath, errno);
        return;
    }
    auto fail = [&](int error) {
        ::close(out);
        ::unlink(compactName.constData());
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not write to %1: %2"), compactPath, error);
    };
    // The frames are the stored bytes: the file is them, one after another.
    qsizetype total = 0;
    for (const QByteArray &frame : frames)
        total += frame.size();
    QByteArray bytes;
    bytes.reserve(total);
    for (const QByteArray &frame : frames)
        bytes += frame;
    if (injected(FileOperation::writeCompaction) || !writeAll(out, bytes.constData(), bytes.size()))
        return fail(errno);
    // On disk before it replaces the box file, so a power cut can't leave a
    // short box behind.
    if (injected(FileOperation::syncCompaction) || !syncData(out))
        return fail(errno);
    if (::close(out) != 0) {
        ::unlink(compactName.constData());
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not write to %1: %2"), compactPath, errno);
        return;
    }
    if (injected(FileOperation::rename) ||
        ::rename(compactName.constData(), encodedPath(file.path()).constData()) != 0) {
        const int error = errno;
        ::unlink(compactName.constData());
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not replace %1: %2"), file.path(), error);
        return;
    }
    renamed = true;
    file.size = bytes.size();
    // Until the folder is synced, a power cut may bring back the old file.
    // That holds every change made so far, but not the ones to come: a failed
    // sync is a failed compaction, and is tried again behind the next change.
    file.folderUnsynced = true;
    const bool folderSynced = file.syncFolderIfNeeded();
    const int folderSyncError = errno;

    const int fd =
        injected(FileOperation::reopen) ? -1 : ::open(encodedPath(file.path()).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // The old handle now points at a file no one will read.
        file.broken = true;
        file.needsReopen = true;
        result = fileError(QT_TRANSLATE_NOOP("Store", "Could not reopen %1: %2"), file.path(), errno);
        return;
    }
    ::close(file.fd);
    file.fd = fd;
    if (!folderSynced)
        result = folderError(file.home, folderSyncError);
}

bool Box::File::syncFolderIfNeeded()
{
    if (folderUnsynced && syncFolder(home))
        folderUnsynced = false;
    return !folderUnsynced;
}
