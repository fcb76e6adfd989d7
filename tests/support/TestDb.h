#pragma once

#include "data/pg/Connection.h"

#include <QString>
#include <optional>

// The throwaway server that scripts/test starts: 127.0.0.1, the port in
// WMSXQ_TEST_PORT, role tez over SSL with the password in WMSXQ_TEST_PASSFILE.
wms::ConnectionSettings testServer(const QString &database);
// The root certificate that signed that server's certificate (WMSXQ_TEST_ROOTCERT).
QString testRootCert();

// A company database of its own for one test, made from the schema template
// and dropped at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString &sqlToLoad = {});
    // Made empty instead, from the given schema (SQL text), not the template.
    struct Schema {
        QString sql;
    };
    explicit ScratchDatabase(const Schema &schema, const QString &sqlToLoad = {});
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    const QString &name() const { return name_; }
    wms::ConnectionSettings settings() const { return testServer(name_); }
    wms::Connection &connection() { return connection_; }
    // Runs SQL text (several statements allowed) and returns the first value.
    QString exec(const QString &sql);

private:
    ScratchDatabase(const std::optional<Schema> &schema, const QString &sqlToLoad);

    QString name_;
    wms::Connection connection_;
};

// A file under tests/ (fixtures beside the tests that use them).
QString testFile(const QString &relativePath);
// A file of the repository, e.g. a schema under db/.
QString repositoryFile(const QString &relativePath);
