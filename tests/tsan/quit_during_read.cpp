// Quitting while reads are left behind, one on a link that never answers
// (closing just as the program ends), one whose statement runs on the test
// server on a link kept from the statement before: no worker may run library
// code while the process exits, and quitting takes no more than two seconds. Run under ThreadSanitizer, which
// reports any race of that kind.
#include "data/dataset/Job.h"
#include "data/pg/ConnectionPool.h"
#include "data/pg/ResultSet.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace wms;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A server that takes the connection and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(listener, 8) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("listener");
        return 2;
    }
    ConnectionSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = ntohs(address.sin_port);
    settings.database = QStringLiteral("tez1");
    settings.user = QStringLiteral("tez");
    settings.sslMode = QStringLiteral("require");
    Connection connection(settings);
    ResultSet rs(&connection, QStringLiteral("select 1"));
    // The test server of scripts/test, when there is one.
    ConnectionSettings server = settings;
    server.port = qEnvironmentVariableIntValue("WMSXQ_TEST_PORT");
    server.database = QStringLiteral("postgres");
    server.passfile = qEnvironmentVariable("WMSXQ_TEST_PASSFILE");
    // Its links kept between statements: a read taken back by the pool, then
    // the statement left behind on it.
    const auto pool = std::make_shared<ConnectionPool>(std::chrono::seconds(30));
    Connection serverConnection(server, pool);
    ResultSet sleeping(&serverConnection, QStringLiteral("select pg_sleep(60)"));
    if (server.port > 0) {
        ResultSet quick(&serverConnection, QStringLiteral("select 1"));
        quick.open();
    }
    {
        const auto read = rs.startQuietRead(&app, [] {});
        const auto running = server.port > 0 ? sleeping.startQuietRead(&app, [] {}) : nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // one waits in the handshake, one on its statement
    } // given up: left behind
    const auto quitting = std::chrono::steady_clock::now();
    const bool ended = jobs::shutdown(std::chrono::milliseconds(1500));
    ::close(listener); // the link answers, by closing, as the program ends
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quitting).count();
    std::printf("jobs ended: %s, in %lld ms\n", ended ? "yes" : "no", static_cast<long long>(took));
    return ended && took < 2000 ? 0 : 1;
}
