#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace wms {

// A folder of its own under the system's temporary folder, removed with its
// contents when done, and held by a lock while in use. A program that ends
// mid-way (killed, or quitting past its deadline on Windows, where a file
// another thread keeps open cannot be removed) leaves it behind: the next
// one removes what no running program holds.
class ScratchFolder {
public:
    ScratchFolder();

    bool isValid() const { return lock_ != nullptr; }
    QString errorString() const { return error_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Removes the scratch folders whose program is gone.
    static void removeAbandoned();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QLockFile> lock_; // goes before the folder
    QString error_;
};

} // namespace wms
