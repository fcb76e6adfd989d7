#pragma once

#include "data/dataset/Job.h"
#include "data/pg/Connection.h"
#include "data/table/Table.h"

#include <QByteArray>
#include <vector>

namespace wms {

// The statement's rows as they arrive, in libpq's single-row mode, so that
// libpq never holds more than one row, straight into the columns of a new
// table: the declared fields, each checked against what the query returns,
// or else every column as it comes. (Measured against a cursor read in
// batches, this was the faster of the two: bench/open_bench.)
Table readRows(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params, const FieldDefs &declared,
               JobState &read);

} // namespace wms
