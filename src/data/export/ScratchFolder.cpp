#include "data/export/ScratchFolder.h"

#include <QDir>
#include <QFileInfo>

namespace wms {

namespace {

const QString prefix = QStringLiteral("wWmsXQ-scratch-");
const QString lockName = QStringLiteral("holder.lock");

// Stale only when its program is gone, however long an export takes.
std::unique_ptr<QLockFile> lockIn(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockName));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

ScratchFolder::ScratchFolder() : dir_(QDir::temp().filePath(prefix + QStringLiteral("XXXXXX")))
{
    if (!dir_.isValid()) {
        error_ = dir_.errorString();
        return;
    }
    auto lock = lockIn(dir_.path());
    if (!lock->tryLock(0)) {
        error_ = QStringLiteral("cannot lock %1 (%2)").arg(QDir::toNativeSeparators(dir_.path())).arg(int(lock->error()));
        return;
    }
    lock_ = std::move(lock);
}

void ScratchFolder::removeAbandoned()
{
    const QDir temp = QDir::temp();
    // Not by a name filter: that is a regular expression, and this runs on a
    // worker, whose end then frees the expression's stack; under Wine the
    // program crashed there.
    for (const QString &name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(prefix))
            continue;
        const QString folder = temp.filePath(name);
        // One without its lock is still being made by another program.
        if (!QFileInfo::exists(QDir(folder).filePath(lockName)))
            continue;
        const auto lock = lockIn(folder);
        if (!lock->tryLock(0))
            continue; // held: in use
        lock->unlock();
        QDir(folder).removeRecursively(); // what cannot go now goes next time
    }
}

} // namespace wms
