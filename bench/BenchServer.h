#pragma once

#include "data/pg/Connection.h"

// The server that scripts/bench starts (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE);
// by default the large company it loaded (WMSXQ_BENCH_DB).
inline wms::ConnectionSettings benchServer(const QString &database = qEnvironmentVariable("WMSXQ_BENCH_DB"))
{
    wms::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = qEnvironmentVariable("WMSXQ_TEST_PORT").toInt();
    s.database = database;
    s.user = QStringLiteral("tez");
    s.sslMode = QStringLiteral("require");
    s.passfile = qEnvironmentVariable("WMSXQ_TEST_PASSFILE");
    return s;
}
