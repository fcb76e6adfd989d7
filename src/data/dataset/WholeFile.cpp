/*
 * Writes a file through QSaveFile and turns a failed open, a short write or a failed commit into a
 * file Error that names the path and the reason.
 */
#include "data/dataset/WholeFile.h"

#include "data/table/Error.h"

namespace wms {

WholeFile::WholeFile(const QString &path) : file_(path)
{
    if (!file_.open(QIODevice::WriteOnly))
        fail();
}

void WholeFile::write(const char *data, qint64 size)
{
    if (file_.write(data, size) != size)
        fail();
}

void WholeFile::commit()
{
    if (!file_.commit())
        fail();
}

void WholeFile::fail() const
{
    throw Error(QStringLiteral("Cannot write %1: %2").arg(file_.fileName(), file_.errorString()), ErrorKind::File);
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    WholeFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace wms
