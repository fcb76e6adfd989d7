#pragma once

#include "data/dataset/DataSet.h"

namespace wms {

// An in-memory table of declared fields: append, locate and post work on the
// rows in memory; the rows can be saved to and loaded from a JSON file.
class MemTable : public DataSet {
    Q_OBJECT
public:
    explicit MemTable(FieldDefs fields = {}, QObject *parent = nullptr);

    void setFields(FieldDefs fields);
    // Opens with no rows (no change when already open).
    void open();
    // Moves to the first row whose field equals the value exactly; false when none.
    bool locate(const QString &fieldName, const QVariant &value);

    // The whole file is written beside the target and renamed into place.
    void saveToFile(const QString &path);
    // Replaces the rows with those of the file and opens; a file of other
    // fields or not this format is refused with the file's name.
    void loadFromFile(const QString &path);

    QByteArray toJson() const;
    void fromJson(const QByteArray &json);

private:
    FieldDefs declared_;
};

} // namespace wms
