#pragma once

#include <QString>
#include <stdexcept>

namespace wms {

// What went wrong, so that a handler can tell a lost link from a statement
// the server refused without reading the message.
enum class ErrorKind {
    Input,     // what the user or the data handed in does not allow
    Server,    // the server refused a statement (its SQLSTATE comes along)
    Network,   // the server could not be reached, or the link was lost
    File,      // a file could not be read or written
    Cancelled, // the user (or the program closing) stopped the work
};

// The one error type of the program: handlers throw it with the message the
// user sees; the application's handler shows it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, ErrorKind kind = ErrorKind::Input, QString sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(std::move(sqlState)), kind_(kind)
    {
    }
    const QString &message() const noexcept { return message_; }
    ErrorKind kind() const noexcept { return kind_; }
    // The server's five-character code; empty where the server said nothing.
    const QString &sqlState() const noexcept { return sqlState_; }
    bool isCancelled() const noexcept { return kind_ == ErrorKind::Cancelled; }

private:
    QString message_;
    QString sqlState_;
    ErrorKind kind_;
};

// A read the user cancelled: the handler that asked for it stops there, and
// the application's handler shows nothing.
class Cancelled : public Error {
public:
    Cancelled() : Error(QStringLiteral("Cancelled"), ErrorKind::Cancelled) {}
};

} // namespace wms
