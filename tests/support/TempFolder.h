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
    explicit TmpDir(const QString &path) { qputenv(variable, QFile::encodeName(QDir::toNativeSeparators(path))); }
    ~TmpDir() { old_.isNull() ? qunsetenv(variable) : qputenv(variable, old_); }

private:
    // The variable Windows reads first for its temporary folder; Unix's.
#ifdef Q_OS_WIN
    static constexpr const char *variable = "TMP";
#else
    static constexpr const char *variable = "TMPDIR";
#endif
    QByteArray old_ = qgetenv(variable);
};

// Everything in a folder, hidden files too.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The files this process holds open, on Linux. On Windows none are listed:
// there a file held open shows anyway, since its folder cannot be removed.
inline QStringList openFiles()
{
#ifdef _WIN32
    return {};
#else
    return entries(QStringLiteral("/proc/self/fd"));
#endif
}
