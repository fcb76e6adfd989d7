#pragma once

#include "data/dataset/DataSet.h"
#include "data/table/Error.h"
#include "data/dataset/Job.h"
#include "data/pg/Connection.h"
#include "data/pg/SqlParams.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace wms {

// A query's rows in memory. Built from SQL with :name parameters; declared
// fields, when given, must all come back with their kind (further columns are
// dropped). Posting an edit updates the updating table's row by its key;
// posting an appended row inserts it.
class ResultSet : public DataSet {
    Q_OBJECT
public:
    explicit ResultSet(QObject *parent = nullptr);
    ResultSet(Connection *connection, const QString &sql, FieldDefs declared = {}, QObject *parent = nullptr);

    void setConnection(Connection *connection) { connection_ = connection; }
    Connection *connection() const { return connection_; }
    void setSql(const QString &sql);
    const QString &sql() const { return sql_; }
    void setDeclaredFields(FieldDefs fields);
    const FieldDefs &declaredFields() const { return declared_; }

    void declareParam(const QString &name, FieldKind kind);
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const { return findParam(name).value; }

    void open();
    // Runs again with the current parameters, stays open, keeps the filter
    // and, unless told otherwise, the chosen order.
    void refresh(Sort sort = Sort::Keep);

    // A refresh in two halves, for a read that nobody waits for: no progress
    // window, no busy cursor, the windows' input untouched. The read runs
    // with the current parameters; once it has finished (done is called on
    // context's thread), take() gives the rows whole, or throws the read's
    // error, for refreshWith(). Destroying it stops the read.
    class QuietRead {
    public:
        bool isFinished() const;
        Table take();
        // Cancels it; its worker ends by itself, on what it owns.
        void cancel();

    private:
        friend class ResultSet;
        std::unique_ptr<Job> read_;
        std::shared_ptr<Table> rows_;
    };
    std::unique_ptr<QuietRead> startQuietRead(QObject *context, std::function<void()> done) const;
    // As refresh does with the rows it reads.
    void refreshWith(Table rows, Sort sort = Sort::Keep);
    void setReadOnly(bool on) { readOnly_ = on; }
    void setUpdatingTable(const QString &table, const QStringList &keyFields);
    // What tells one row from another: a refresh stays on the same record.
    void setKeyFields(const QStringList &keyFields) { keyFields_ = keyFields; }

    // A detail re-runs whenever its master's current record changes to
    // another key, or the master's rows are read again, with its parameters
    // of the same names taken from the master's fields. It does so in the
    // background: its rows go at once, and those of the master's current key
    // come when read; a newer move cancels an older read on the server. A
    // read that fails or is cancelled leaves no rows and says why; the next
    // move onto that key, a refresh or the master's next read reads it again.
    void setMaster(DataSet *master, const QStringList &fields);

    enum class Rows { Shown, Reading, Failed };
    Rows rowsState() const { return rowsState_; }
    // Why a detail has no rows, once its read failed (or was cancelled).
    const std::optional<Error> &rowsProblem() const { return rowsProblem_; }
    // For what needs a detail's rows: waits, as a read asked for does, for
    // those being read in the background. Throws what that read throws.
    void awaitRows();

    void close() override;

signals:
    void rowsStateChanged();

protected:
    void followMaster(bool masterRowsNew) override;
    void writeUpdate(uint32_t tableRow, const std::vector<int> &columns, const std::vector<QVariant> &values) override;
    void writeInsert(const std::vector<int> &columns, const std::vector<QVariant> &values) override;

private:
    Param &findParam(const QString &name);
    const Param &findParam(const QString &name) const;
    QuietRead newRead() const;
    Table fetch();
    QVariantList masterKey() const;
    void takeMasterValues();
    void requireWritable() const;
    void followRead(quint64 generation);
    void letGoOfFollowing();
    void setRowsState(Rows state, std::optional<Error> problem = std::nullopt);
    void failRows(const Error &problem);
    void runWrite(const QString &what, std::function<void(pg_conn *, bool &)> write) const;

    Connection *connection_ = nullptr;
    QString sql_;
    TranslatedSql translated_;
    std::vector<Param> params_;
    FieldDefs declared_;
    bool readOnly_ = false;
    QString updatingTable_;
    QStringList keyFields_;
    QPointer<DataSet> master_;
    QStringList masterFields_;
    std::optional<QVariantList> rowsKey_; // the master's key the rows were read for
    std::unique_ptr<QuietRead> following_;  // the rows of rowsKey_, on their way
    quint64 followGeneration_ = 0;          // tells a finished read that it is still wanted
    Rows rowsState_ = Rows::Shown;
    std::optional<Error> rowsProblem_;
};

// Runs one write as a job waited for, which cannot be cancelled once sent. A
// link lost before the server's answer is an error of SQLSTATE 08007: the
// write may or may not have been committed.
// The write tells, by committing, when it sends what commits.
using WriteWork = std::function<void(pg_conn *conn, bool &committing)>;
void runWriteJob(const Connection &connection, const QString &what, WriteWork write);

// "name" quoted as a PostgreSQL identifier.
QString quoteIdentifier(const QString &name);

} // namespace wms
