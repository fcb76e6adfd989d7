#include "data/pg/SocketWait.h"

#include "data/table/Error.h"

#ifdef _WIN32
#include <utility>
#include <winsock2.h>
#else
#include <cerrno>
#include <cstring>
#include <poll.h>
#endif

namespace wms {

bool socketReady(int socket, bool forReading, int waitMs)
{
    const short events = forReading ? POLLIN : POLLOUT;
#ifdef _WIN32
    WSAPOLLFD watched{SOCKET(socket), events, 0};
    const int ready = WSAPoll(&watched, 1, waitMs);
    if (ready < 0)
        throw Error(QStringLiteral("Winsock error %1").arg(WSAGetLastError()), ErrorKind::Network);
#else
    pollfd watched{socket, events, 0};
    const int ready = ::poll(&watched, 1, waitMs);
    if (ready < 0 && errno != EINTR)
        throw Error(QString::fromLocal8Bit(strerror(errno)), ErrorKind::Network);
#endif
    return ready > 0;
}

#ifdef _WIN32
void endDeadLinksAsElsewhere(int socket)
{
    // Windows' own numbers (ws2ipdef.h), which MinGW's headers lack.
    constexpr int tcpMaxRetransmitSeconds = 5; // TCP_MAXRT
    constexpr int tcpKeepaliveCount = 16;      // TCP_KEEPCNT
    for (const auto &[option, value] : {std::pair{tcpKeepaliveCount, 3}, std::pair{tcpMaxRetransmitSeconds, 25}}) {
        // Windows before 10 (1703), and Wine, have not these options: the
        // link then ends by the system's own count (10 probes, about a minute).
        if (setsockopt(SOCKET(socket), IPPROTO_TCP, option, reinterpret_cast<const char *>(&value), sizeof value) != 0
            && WSAGetLastError() != WSAENOPROTOOPT)
            throw Error(QStringLiteral("Winsock error %1 setting TCP option %2").arg(WSAGetLastError()).arg(option),
                        ErrorKind::Network);
    }
}
#else
void endDeadLinksAsElsewhere(int) {}
#endif

} // namespace wms
