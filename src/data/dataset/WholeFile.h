#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace wms {

// A file that appears at its path only once it is whole: written beside its
// target and renamed into place by commit(). Dropped without a commit, so a
// failed write leaves an earlier file of that name as it was. Failures throw
// Error "Cannot write <path>: <why>".
class WholeFile {
public:
    explicit WholeFile(const QString &path);
    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    void commit();

private:
    [[noreturn]] void fail() const;

    QSaveFile file_;
};

// The file at path, with these bytes, appearing only when whole.
void writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace wms
