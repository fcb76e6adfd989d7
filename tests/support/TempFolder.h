#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

// The temporary folder, where the xlsx writer builds its workbook, set to
// another until the end of the scope: the test's own, so that whatever is
// left there shows.
class TmpDir {
public:
    explicit TmpDir(const QString &path) { qputenv("TMPDIR", QFile::encodeName(path)); }
    ~TmpDir() { old_.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old_); }

private:
    QByteArray old_ = qgetenv("TMPDIR");
};

// Everything in a folder, hidden files too.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
