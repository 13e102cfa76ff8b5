#pragma once

#include "core/Result.h"
#include "core/storage/BoxIndex.h"
#include "core/storage/BoxKey.h"
#include "core/storage/BoxValue.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// One named key-value map, held wholly in memory with each entry's frame,
// and persisted as an append-only file of those frames. Changes show in
// memory at once; their file operations run later on the store's own
// thread, one at a time, in the order they were issued, so the event loop
// never waits on the disk. A change completes only once it is on stable
// storage.
class Box final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Box)

public:
    // Opens (creating if needed) the box `name` in `homeDir`: takes its lock,
    // reads the whole file and cuts off a damaged tail. A lock another
    // process holds fails with Error::Kind::heldElsewhere.
    static Result<std::unique_ptr<Box>> open(const QString &homeDir, const QString &name);
    ~Box() override;

    QString name() const { return _file.name; }
    QString filePath() const;

    bool contains(const BoxKey &key) const { return _entries.count(key) > 0; }
    BoxValue value(const BoxKey &key, const BoxValue &defaultValue = {}) const;
    qsizetype count() const { return qsizetype(_entries.size()); }
    // All keys in key order.
    QList<BoxKey> keys() const;

    // Completes once the frame is appended and synced (and any compaction it
    // set off has run: a compaction that fails is not this change's failure,
    // it is told by compactionFailed).
    QCoro::Task<Result<>> put(BoxKey key, BoxValue value);
    // Does nothing, and writes nothing, for an absent key.
    QCoro::Task<Result<>> remove(BoxKey key);
    // Empties the file first, memory afterwards; yields the number of entries removed.
    QCoro::Task<Result<int>> clear();

    // Completes once every clear issued so till now has run (at once when none is pending).
    QCoro::Task<> clearsDone();

    // Runs the queued file operations now, on the calling thread, up to
    // `timeout`; true when none is left.
    bool drain(std::chrono::milliseconds timeout);

    // The file operations a fault can be injected into, for tests of failure
    // handling: the injector returns the errno to fail with, or 0.
    enum class FileOperation {
        append,
        cutBack,
        clear,
        sync,
        openCompaction,
        writeCompaction,
        syncCompaction,
        rename,
        syncFolder, // the store's folder, once a file in it was made or renamed
        reopen
    };
    using FaultInjector = std::function<int(FileOperation)>;
    static void setFaultInjector(FaultInjector injector);

    int supersededCount() const { return _superseded; }
    qint64 writeOffset() const { return _writeOffset; }
    bool compactionPending() const { return _compactionPending; }

signals:
    // A compaction failed (`error` says why): every change stays saved, and
    // the box is not compacted again while this Box lives.
    void compactionFailed(const QString &error);

private:
    // A change, a clear or a compaction, waiting for its turn at the file.
    struct Op
    {
        enum class Kind { Append, Clear, Compact };
        Kind kind = Kind::Append;
        quint64 seq = 0; // in call order; an Append's entry carries it, as the order of its frame in the file
        BoxKey key;
        std::optional<BoxEntry> previous; // what the change replaced, for a rollback
        QByteArray frame;
        QPromise<Result<int>> done; // a Compact's is the change's that set it off
    };

    // The box file and what is known of it. Only the running job touches it,
    // on the store's thread, or the owner's thread while no job runs.
    struct File
    {
        QString home;
        QString name; // lower-cased, as in the file names
        int fd = -1;
        qint64 size = 0;
        bool broken = false; // could not be brought back after a failed write
        bool needsReopen = false;
        bool folderUnsynced = false; // the compacted file's name may not be on the disk yet

        QString path() const;
        void repair();
        // Syncs the folder while a compacted file's name may not be on the
        // disk; false (with errno set) when it still may not be.
        bool syncFolderIfNeeded();
    };
    struct Job;

    Box(QString homeDir, QString name, int lockFd, int fd);
    static Result<std::unique_ptr<Box>> _open(const QString &homeDir, const QString &name);

    QFuture<Result<int>> _enqueue(std::unique_ptr<Op> op);
    QFuture<Result<int>> _change(BoxKey key, std::optional<BoxValue> value);
    void _schedule();
    void _startNext();
    std::shared_ptr<Job> _nextJob();
    void _finish(const std::shared_ptr<Job> &job);
    void _appended(Op &op, Result<> written);
    void _rollBack(Op &op);

    int _lockFd = -1;
    File _file;
    std::shared_ptr<Job> _inFlight;
    BoxIndex _entries;
    int _superseded = 0;
    qint64 _writeOffset = 0; // the file's, as of the last finished job
    bool _compactionPending = false;
    std::deque<std::unique_ptr<Op>> _queue;
    quint64 _nextSeq = 1; // after the frames read at open
    bool _scheduled = false;
    QFuture<Result<int>> _lastClear; // done once every clear issued so far is
};
