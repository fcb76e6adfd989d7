#pragma once

#include <QString>
#include <stdexcept>

namespace wms {

// The one error type of the program: handlers throw it with the message the
// user sees; the application's handler shows it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// A read the user cancelled: the handler that asked for it stops there, and
// the application's handler shows nothing.
class Cancelled : public Error {
public:
    Cancelled() : Error(QStringLiteral("Cancelled")) {}
};

} // namespace wms
