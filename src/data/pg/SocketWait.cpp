#include "data/pg/SocketWait.h"

#include "data/table/Error.h"

#ifdef _WIN32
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

} // namespace wms
