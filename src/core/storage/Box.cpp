#include "core/storage/Box.h"

#include "core/storage/BoxCodec.h"
#include "core/storage/BoxScan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>

namespace {

constexpr qsizetype CopyBufferSize = 64000;
// Changes queued while the disk is busy go out together, behind one sync.
constexpr size_t MaxFramesPerJob = 256;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Error fileError(const QString &what, const QString &path, int error)
{
    return Error{what + QStringLiteral(" ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                 systemError(error)};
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

// Reads up to `size` bytes at `offset`; the count read, or -1 on error.
qsizetype readAt(int fd, char *data, qsizetype size, qint64 offset)
{
    qsizetype total = 0;
    while (total < size) {
        const ssize_t n = ::pread(fd, data + total, size_t(size - total), off_t(offset + total));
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
    return fileError(QStringLiteral("Could not save the folder"), dir, error);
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
                   : Result<>(Error{QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(dir)});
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
    enum class Kind { Append, Clear, Compact };
    Kind kind = Kind::Append;
    std::vector<QByteArray> frames;                 // Append
    std::vector<std::pair<qint64, quint32>> copies; // Compact: offset and length, in file order
    int supersededBefore = 0;                       // Compact

    std::vector<Result<qint64>> written; // Append: each frame's offset, or why it isn't there
    Result<qint64> result = 0;           // Clear, Compact
    bool renamed = false;                // Compact: the compacted file took the box file's place
    bool cut = false;                    // Clear: the file is empty
    qint64 writeOffset = 0;              // the file's, once done

    std::promise<void> finished;
    std::shared_future<void> done = finished.get_future().share();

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
        _inFlight->done.wait(); // it writes into _file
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
        return Error{QStringLiteral("Not enough memory to load the store box \"") + boxName + QStringLiteral("\"")};
    }
}

Result<std::unique_ptr<Box>> Box::_open(const QString &homeDir, const QString &boxName)
{
    if (homeDir.isEmpty())
        return Error{QStringLiteral("No home directory is set for the store")};
    const QString name = boxName.toLower();
    const QString base = homeDir + QLatin1Char('/') + name;
    const QString boxPath = base + QStringLiteral(".dolm");
    const QString compactPath = base + QStringLiteral(".dolmc");
    const QString lockPath = base + QStringLiteral(".lock");

    if (Result<> made = makeFolder(homeDir, PrivateFolder); !made)
        return made.toError();
    if (!QFileInfo(homeDir).isDir())
        return Error{QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(homeDir)};
    tighten(homeDir);

    // The lock comes first: a second copy that is refused must not have
    // touched the running copy's files (its compaction file above all). Its
    // mode is tightened even so, so that no one else opens it from now on.
    bool madeFiles = !exists(lockPath); // or renamed in: then the folder is synced once all are there
    const int lockFd = ::open(encodedPath(lockPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, PrivateFile);
    if (lockFd < 0)
        return fileError(QStringLiteral("Could not open the lock file"), lockPath, errno);
    tighten(lockFd);
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lockFd);
        // Said by this refusal itself: a look afterwards could find the
        // holder gone, and a look that locks could refuse another's open.
        if (error == EWOULDBLOCK)
            return Error{QStringLiteral("Another running copy of Sonalyn is using the store (") +
                             QDir::toNativeSeparators(lockPath) + QStringLiteral(" is locked)"),
                         Error::Kind::heldElsewhere};
        return fileError(QStringLiteral("Could not lock"), lockPath, error);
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
                return failWith(fileError(QStringLiteral("Could not restore"), boxPath, errno));
        }
    }

    const int fd = ::open(encodedPath(boxPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, PrivateFile);
    if (fd < 0)
        return failWith(fileError(QStringLiteral("Could not open"), boxPath, errno));
    std::unique_ptr<Box> box(new Box(homeDir, name, lockFd, fd));
    tighten(fd);
    // Before any change is written into it: a change synced into a file
    // whose name is not on the disk yet could go with it.
    if (madeFiles && !syncFolder(homeDir))
        return folderError(homeDir, errno);

    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fileError(QStringLiteral("Could not read"), boxPath, errno);
    if (!S_ISREG(st.st_mode))
        return Error{QDir::toNativeSeparators(boxPath) + QStringLiteral(" is not a regular file")};
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    const qsizetype size = readAt(fd, data.data(), data.size(), 0);
    if (size < 0)
        return fileError(QStringLiteral("Could not read"), boxPath, errno);
    data.truncate(size);

    auto scan = BoxScan::scan(std::move(data));
    if (!scan)
        return Error{QDir::toNativeSeparators(boxPath) + QStringLiteral(": ") + scan.error()};
    box->_entries = std::move(scan.value().entries);
    box->_superseded = scan.value().superseded;
    const qint64 pos = scan.value().intactLength;
    if (scan.value().badFrame) {
        printLine("Recovering corrupted box.");
        if (::ftruncate(fd, off_t(pos)) != 0)
            return fileError(QStringLiteral("Could not repair"), boxPath, errno);
    }
    box->_file.writeOffset = pos;
    box->_writeOffset = pos;
    return box;
}

BoxValue Box::value(const BoxKey &key, const BoxValue &defaultValue) const
{
    const Entry *entry = _entries.find(key);
    return entry ? _entries.valueOf(*entry) : defaultValue;
}

QCoro::Task<Result<>> Box::put(BoxKey key, BoxValue value)
{
    const std::shared_ptr<Completion> completion = _enqueueChange(std::move(key), std::move(value));
    Awaiter awaiter{completion.get()};
    const Result<int> result = co_await awaiter;
    if (!result)
        co_return result.toError();
    co_return {};
}

QCoro::Task<Result<>> Box::remove(BoxKey key)
{
    const std::shared_ptr<Completion> completion = _enqueueChange(std::move(key), std::nullopt);
    Awaiter awaiter{completion.get()};
    const Result<int> result = co_await awaiter;
    if (!result)
        co_return result.toError();
    co_return {};
}

QCoro::Task<Result<int>> Box::clear()
{
    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Clear;
    op->id = _nextOpId++;
    op->completion = std::make_shared<Completion>();
    const std::shared_ptr<Completion> completion = op->completion;
    _queue.push_back(std::move(op));
    ++_pendingClears;
    _schedule();
    Awaiter awaiter{completion.get()};
    co_return co_await awaiter;
}

QCoro::Task<> Box::clearsDone()
{
    if (_pendingClears == 0)
        co_return;
    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Barrier;
    op->id = _nextOpId++;
    op->completion = std::make_shared<Completion>();
    const std::shared_ptr<Completion> completion = op->completion;
    _queue.push_back(std::move(op));
    _schedule();
    Awaiter awaiter{completion.get()};
    (void)co_await awaiter; // a barrier carries no result of its own
}

std::shared_ptr<Box::Completion> Box::_enqueueChange(BoxKey key, std::optional<BoxValue> value)
{
    auto completion = std::make_shared<Completion>();
    Entry *entry = _entries.find(key);
    if (!value && !entry) {
        completion->done = true; // nothing to delete, nothing to write
        return completion;
    }
    auto frame = value ? BoxCodec::encodePut(key, *value) : BoxCodec::encodeDelete(key);
    if (!frame) {
        completion->done = true;
        completion->result = frame.toError();
        return completion;
    }

    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Append;
    op->id = _nextOpId++;
    op->key = key;
    op->isDelete = !value;
    op->frame = std::move(frame).value();
    op->completion = completion;
    if (entry) {
        op->hadPrevious = true;
        op->previous = *entry;
        ++_superseded;
    }
    // Memory changes now; readers see the change before it is written.
    if (value) {
        Entry next{std::move(*value), quint32(op->frame.size()), -1, op->id};
        if (entry)
            *entry = std::move(next);
        else
            _entries.insert(key, std::move(next));
    } else {
        _entries.remove(key);
    }
    _queue.push_back(std::move(op));
    _schedule();
    return completion;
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
    if (_inFlight)
        return;
    std::shared_ptr<Job> job = _nextJob();
    if (job) {
        _inFlight = job;
        storeThread().start([this, job] {
            job->run(_file);
            // Posted before `done` is set: the destructor waits for `done`, and
            // takes a call posted to it along when it goes.
            QMetaObject::invokeMethod(
                this,
                [this, job] {
                    _finish(job);
                    _resumeReady();
                },
                Qt::QueuedConnection);
            job->finished.set_value();
        });
    }
    _resumeReady();
}

std::shared_ptr<Box::Job> Box::_nextJob()
{
    // A barrier at the front has nothing left before it.
    while (!_queue.empty() && _queue.front()->kind == Op::Kind::Barrier) {
        const std::shared_ptr<Completion> completion = _queue.front()->completion;
        _queue.pop_front();
        _complete(completion, 0);
    }
    if (_queue.empty())
        return {};
    auto job = std::make_shared<Job>();
    const Op &front = *_queue.front();
    switch (front.kind) {
    case Op::Kind::Append:
        job->kind = Job::Kind::Append;
        for (const auto &op : _queue) {
            if (op->kind != Op::Kind::Append || job->frames.size() == MaxFramesPerJob)
                break;
            job->frames.push_back(op->frame);
        }
        break;
    case Op::Kind::Clear:
        job->kind = Job::Kind::Clear;
        break;
    case Op::Kind::Compact: {
        job->kind = Job::Kind::Compact;
        job->supersededBefore = _superseded;
        // Frames to keep: every written live entry, and every written entry
        // that a pending change may still have to restore.
        _entries.forEach([&job](const BoxKey &, Entry &entry) {
            if (entry.pendingOp == 0 && entry.offset >= 0)
                job->copies.emplace_back(entry.offset, entry.frameLength);
        });
        for (auto &later : _queue)
            if (later->kind == Op::Kind::Append && later->hadPrevious && later->previous.pendingOp == 0 &&
                later->previous.offset >= 0)
                job->copies.emplace_back(later->previous.offset, later->previous.frameLength);
        std::sort(job->copies.begin(), job->copies.end());
        job->copies.erase(std::unique(job->copies.begin(), job->copies.end()), job->copies.end());
        break;
    }
    case Op::Kind::Barrier:
        Q_UNREACHABLE();
    }
    return job;
}

void Box::_finish(const std::shared_ptr<Job> &job)
{
    if (job != _inFlight)
        return; // already finished by drain
    _inFlight.reset();
    _writeOffset = job->writeOffset;
    switch (job->kind) {
    case Job::Kind::Append:
        _finishAppends(*job);
        break;
    case Job::Kind::Clear:
        _finishClear(*job);
        break;
    case Job::Kind::Compact:
        _finishCompact(*job);
        break;
    }
    _schedule();
}

bool Box::drain(std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    auto left = [&] {
        return std::max(std::chrono::milliseconds(0), timeout - std::chrono::milliseconds(timer.elapsed()));
    };
    while (true) {
        if (const std::shared_ptr<Job> job = _inFlight) {
            if (job->done.wait_for(left()) != std::future_status::ready)
                return false;
            _finish(job);
            continue;
        }
        if (_queue.empty()) {
            if (_ready.empty())
                return true;
            _resumeReady(); // their waiters may have more to write
            continue;
        }
        if (left().count() == 0)
            return false;
        if (const std::shared_ptr<Job> job = _nextJob()) {
            _inFlight = job;
            job->run(_file);
            job->finished.set_value();
            _finish(job);
        }
    }
}

Box::Op *Box::_laterChangeOf(const BoxKey &key)
{
    for (auto &op : _queue)
        if (op->kind == Op::Kind::Append && op->key == key)
            return op.get();
    return nullptr;
}

void Box::_complete(const std::shared_ptr<Completion> &completion, Result<int> result)
{
    completion->result = std::move(result);
    completion->done = true;
    if (auto waiter = std::exchange(completion->waiter, {}))
        _ready.push_back(waiter);
}

void Box::_resumeReady()
{
    const std::vector<std::coroutine_handle<>> ready = std::exchange(_ready, {});
    for (std::coroutine_handle<> waiter : ready)
        waiter.resume();
}

void Box::_rollBack(Op &op)
{
    if (Op *later = _laterChangeOf(op.key)) {
        // The later change stays in memory; what this one replaced is what a
        // failure of the later one must bring back.
        later->hadPrevious = op.hadPrevious;
        later->previous = op.previous;
    } else if (op.hadPrevious) {
        _entries.insert(op.key, op.previous);
    } else {
        _entries.remove(op.key);
    }
    if ((op.hadPrevious || op.isDelete) && _superseded > 0)
        --_superseded;
}

void Box::Job::run(File &file)
{
    switch (kind) {
    case Kind::Append:
        runAppends(file);
        break;
    case Kind::Clear:
        runClear(file);
        break;
    case Kind::Compact:
        runCompact(file);
        break;
    }
    writeOffset = file.writeOffset;
}

void Box::Job::runAppends(File &file)
{
    const qint64 start = file.writeOffset;
    bool wrote = false;
    for (const QByteArray &frame : frames) {
        file.repair();
        if (file.broken) {
            written.push_back(Error{QStringLiteral("The store file ") + QDir::toNativeSeparators(file.path()) +
                                    QStringLiteral(" is damaged after an earlier failed write")});
            continue;
        }
        if (injected(FileOperation::append) || !writeAll(file.fd, frame.constData(), frame.size(), file.writeOffset)) {
            const int error = errno;
            // A partial frame left behind would make the next open drop every
            // later change along with it; until it is cut, nothing is appended.
            if (injected(FileOperation::cutBack) || ::ftruncate(file.fd, off_t(file.writeOffset)) != 0)
                file.broken = true;
            written.push_back(fileError(QStringLiteral("Could not write to"), file.path(), error));
            continue;
        }
        written.push_back(file.writeOffset);
        file.writeOffset += frame.size();
        wrote = true;
    }
    if (!wrote)
        return;
    if (injected(FileOperation::sync) || !syncData(file.fd) || !file.syncFolderIfNeeded()) {
        // After a failed sync nothing says what reached the disk: none of
        // these changes is kept, and the file goes back to where they began.
        const Error error = fileError(QStringLiteral("Could not save"), file.path(), errno);
        for (auto &w : written)
            if (w)
                w = error;
        file.writeOffset = start;
        if (::ftruncate(file.fd, off_t(start)) != 0)
            file.broken = true;
    }
}

void Box::_finishAppends(Job &job)
{
    for (Result<qint64> &written : job.written) {
        std::unique_ptr<Op> op = std::move(_queue.front());
        _queue.pop_front();
        Q_ASSERT(op->kind == Op::Kind::Append);
        if (!written) {
            _rollBack(*op);
            _complete(op->completion, written.toError());
            continue;
        }
        const qint64 offset = written.value();
        Entry *entry = _entries.find(op->key);
        if (entry && entry->pendingOp == op->id) {
            entry->offset = offset;
            entry->pendingOp = 0;
        } else if (Op *later = _laterChangeOf(op->key);
                   later && later->hadPrevious && later->previous.pendingOp == op->id) {
            later->previous.offset = offset;
            later->previous.pendingOp = 0;
        }

        const bool compact = _superseded > 60 && double(_superseded) / double(_entries.size()) > 0.15;
        if (compact && !_compactionPending) {
            _compactionPending = true;
            auto compaction = std::make_unique<Op>();
            compaction->kind = Op::Kind::Compact;
            compaction->id = _nextOpId++;
            compaction->dependents.push_back(op->completion);
            _queue.push_back(std::move(compaction));
            continue; // this change completes when the compaction has run
        }
        if (compact)
            _superseded = 0;
        _complete(op->completion, 0);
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
        if (::fstat(reopened, &st) != 0 || qint64(st.st_size) < writeOffset) {
            ::close(reopened);
            return;
        }
        ::close(fd);
        fd = reopened;
        needsReopen = false;
    }
    // Cut back what a failed append may have left.
    if (injected(FileOperation::cutBack) || ::ftruncate(fd, off_t(writeOffset)) != 0)
        return;
    broken = false;
}

void Box::Job::runClear(File &file)
{
    file.repair();
    if (file.broken || injected(FileOperation::clear) || ::ftruncate(file.fd, 0) != 0) {
        const int error = file.broken ? EIO : errno;
        result = fileError(QStringLiteral("Could not clear"), file.path(), error);
        return;
    }
    file.writeOffset = 0;
    cut = true;
    // The file is empty now, synced or not: memory follows it, and a failed
    // sync is still told.
    if (injected(FileOperation::sync) || !syncData(file.fd) || !file.syncFolderIfNeeded())
        result = fileError(QStringLiteral("Could not save"), file.path(), errno);
}

void Box::_finishClear(Job &job)
{
    std::unique_ptr<Op> op = std::move(_queue.front());
    _queue.pop_front();
    Q_ASSERT(op->kind == Op::Kind::Clear);
    --_pendingClears;
    if (!job.cut) {
        _complete(op->completion, job.result.toError());
        return;
    }
    // Changes issued after the clear stay: they are written after it.
    const int removed = _entries.removeIf([&op](const Entry &entry) { return entry.pendingOp <= op->id; });
    for (auto &later : _queue)
        later->hadPrevious = false;
    _superseded = 0;
    _complete(op->completion, job.result ? Result<int>(removed) : Result<int>(job.result.toError()));
}

void Box::_finishCompact(Job &job)
{
    std::unique_ptr<Op> op = std::move(_queue.front());
    _queue.pop_front();
    Q_ASSERT(op->kind == Op::Kind::Compact);
    if (job.renamed) {
        // The compacted file is in place (even if its handle could not be
        // taken up again yet): each copied frame has its new offset, for the
        // entries and for what pending changes would restore alike.
        std::vector<qint64> moved;
        moved.reserve(job.copies.size());
        qint64 offset = 0;
        for (const auto &copy : job.copies) {
            moved.push_back(offset);
            offset += copy.second;
        }
        auto relocate = [&job, &moved](Entry &entry) {
            if (entry.pendingOp != 0 || entry.offset < 0)
                return;
            const auto it =
                std::lower_bound(job.copies.begin(), job.copies.end(), std::pair<qint64, quint32>(entry.offset, 0));
            Q_ASSERT(it != job.copies.end() && it->first == entry.offset);
            entry.offset = moved[size_t(it - job.copies.begin())];
        };
        _entries.forEach([&relocate](const BoxKey &, Entry &entry) { relocate(entry); });
        for (auto &later : _queue)
            if (later->kind == Op::Kind::Append && later->hadPrevious)
                relocate(later->previous);
        // What was superseded while it ran is still in the file.
        _superseded = std::max(0, _superseded - job.supersededBefore);
    }
    // Each change waiting here had its own frame synced before the compaction
    // began: it is saved, whatever became of the compaction (the old file
    // and the compacted one both hold it).
    for (auto &dependent : op->dependents)
        _complete(dependent, 0);
    if (job.result) {
        _compactionPending = false;
        return;
    }
    // The pending flag stays set: no further compaction in this run, so a
    // failing disk is not asked to copy the whole box again after each change.
    emit compactionFailed(job.result.error());
}

void Box::Job::runCompact(File &file)
{
    file.repair();
    if (file.broken) {
        result = Error{QStringLiteral("The store file is damaged")};
        return;
    }
    const QString compactPath = file.home + QLatin1Char('/') + file.name + QStringLiteral(".dolmc");
    const QByteArray compactName = encodedPath(compactPath);
    const int out = injected(FileOperation::openCompaction)
                        ? -1
                        : ::open(compactName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PrivateFile);
    if (out < 0) {
        result = fileError(QStringLiteral("Could not create"), compactPath, errno);
        return;
    }
    auto fail = [&](Error error) {
        ::close(out);
        ::unlink(compactName.constData());
        result = std::move(error);
    };

    // Frames come in file order, so one read buffer serves many of them.
    QByteArray input(CopyBufferSize, Qt::Uninitialized);
    qint64 inputStart = 0;
    qsizetype inputLength = 0;
    QByteArray buffer(CopyBufferSize, Qt::Uninitialized);
    qsizetype filled = 0;
    qint64 total = 0;
    for (const auto &[offset, length] : copies) {
        qint64 pos = offset;
        qint64 left = length;
        while (left > 0) {
            if (pos < inputStart || pos >= inputStart + inputLength) {
                inputStart = pos;
                inputLength = readAt(file.fd, input.data(), CopyBufferSize, pos);
                if (inputLength < 0)
                    return fail(fileError(QStringLiteral("Could not read"), file.path(), errno));
                if (inputLength == 0)
                    return fail(Error{QDir::toNativeSeparators(file.path()) +
                                      QStringLiteral(" ends before a frame it should hold")});
            }
            const qsizetype available = qsizetype(inputStart + inputLength - pos);
            const qsizetype chunk = qsizetype(std::min<qint64>({left, available, CopyBufferSize - filled}));
            std::memcpy(buffer.data() + filled, input.constData() + (pos - inputStart), size_t(chunk));
            filled += chunk;
            pos += chunk;
            left -= chunk;
            if (filled == CopyBufferSize) {
                if (injected(FileOperation::writeCompaction) || !writeAll(out, buffer.constData(), filled))
                    return fail(fileError(QStringLiteral("Could not write to"), compactPath, errno));
                filled = 0;
            }
        }
        total += length;
    }
    if (filled > 0 && (injected(FileOperation::writeCompaction) || !writeAll(out, buffer.constData(), filled)))
        return fail(fileError(QStringLiteral("Could not write to"), compactPath, errno));
    // On disk before it replaces the box file, so a power cut can't leave a
    // short box behind.
    if (injected(FileOperation::syncCompaction) || !syncData(out))
        return fail(fileError(QStringLiteral("Could not write to"), compactPath, errno));
    if (::close(out) != 0) {
        ::unlink(compactName.constData());
        result = fileError(QStringLiteral("Could not write to"), compactPath, errno);
        return;
    }
    if (injected(FileOperation::rename) ||
        ::rename(compactName.constData(), encodedPath(file.path()).constData()) != 0) {
        const int error = errno;
        ::unlink(compactName.constData());
        result = fileError(QStringLiteral("Could not replace"), file.path(), error);
        return;
    }
    renamed = true;
    file.writeOffset = total;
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
        result = fileError(QStringLiteral("Could not reopen"), file.path(), errno);
        return;
    }
    ::close(file.fd);
    file.fd = fd;
    result = folderSynced ? Result<qint64>(total) : Result<qint64>(folderError(file.home, folderSyncError));
}

bool Box::File::syncFolderIfNeeded()
{
    if (folderUnsynced && syncFolder(home))
        folderUnsynced = false;
    return !folderUnsynced;
}
