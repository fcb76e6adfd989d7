#pragma once

#include <QObject>
#include <functional>
#include <type_traits>

namespace wms {

class Error;

// What the error box says for an error: a server that cannot be reached or a
// lost link starts with one sentence in the user's words, then the server's
// own text, which tells the one who looks after it what went wrong. Every
// other error is its message, unchanged.
QString errorText(const Error &error);

// Shows an error as the application's handler does (a full stop added where
// the message needs one); without the program's application object, on the
// error output.
void reportError(const QString &message);

// Runs a handler and stops any error it raises here: the error is reported,
// a read the user cancelled is not. True when the handler ran to its end.
bool runHandler(const std::function<void()> &handler);

// Connects a handler so that an error it raises stops at this connection
// instead of crossing the toolkit's signal delivery. The slot takes the
// signal's arguments, or none.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectHandler(Sender *sender, Signal signal, Receiver *receiver, Slot slot)
{
    return QObject::connect(sender, signal, receiver, [receiver, slot](const auto &...args) {
        runHandler([&] {
            if constexpr (std::is_invocable_v<Slot, Receiver *, decltype(args)...>)
                std::invoke(slot, receiver, args...);
            else if constexpr (std::is_invocable_v<Slot, decltype(args)...>)
                std::invoke(slot, args...);
            else if constexpr (std::is_invocable_v<Slot, Receiver *>)
                std::invoke(slot, receiver);
            else
                std::invoke(slot);
        });
    });
}

} // namespace wms
