#pragma once

#include "ui/JobWait.h"

#include <QApplication>
#include <QTranslator>

namespace wms {

class Services;

// The message as the error box shows it: a full stop is appended when the
// last character is coded above the full stop (letters, digits and the like).
QString withFullStop(const QString &message);

// The application key: the program file's name without folder and without
// anything from its first full stop, every character after the first in lower case.
QString applicationKeyFromFile(const QString &programFile);

// The application object: it derives the application key once, takes it as
// its title, and is the one place where a handler's error is caught and shown.
class WmsApplication : public QApplication {
    Q_OBJECT
public:
    WmsApplication(int &argc, char **argv, Services &services);
    ~WmsApplication() override;

    // Ends every job still running, within quitDeadline, and returns
    // exitCode; should one not end (a request stuck on a dead link), the
    // process ends here with it, without running the libraries' exit
    // handlers under a worker.
    int endJobs(int exitCode);
    static constexpr std::chrono::milliseconds quitDeadline{1500};

    // What the program hands to the login and the connections.
    const QString &applicationKey() const { return applicationKey_; }

    // Qt's own dialogs (file dialog, overwrite question, message-box
    // buttons) in the words of this locale where the program carries a
    // translation of them (translations/), else as Qt has them. True when one
    // is in force. The application object starts with the user's locale.
    bool translateQtDialogs(const QLocale &locale);

    bool notify(QObject *receiver, QEvent *event) override;
    // Shows an error as the handler does; for errors outside an event.
    void showError(const QString &message) const;

private:
    Services &services_;
    QString applicationKey_;
    JobWait jobWait_;
    QTranslator qtDialogs_;
};

} // namespace wms
