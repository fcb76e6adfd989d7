#pragma once

#include "data/dataset/DataSet.h"

#include <QLineEdit>
#include <QPointer>

namespace wms {

// Binds an edit to a field of a data set's current record: the edit shows the
// field, and writes its text into it when it is left (not on every keystroke).
// Writing to an empty data set appends the record first.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QLineEdit *edit, DataSet *dataSet, const QString &field, QObject *parent = nullptr);

private:
    // Writes the edit's text, when the user changed it since it was shown.
    void writeBack();
    void show();

    QPointer<QLineEdit> edit_;
    QPointer<DataSet> dataSet_;
    QString field_;
};

} // namespace wms
