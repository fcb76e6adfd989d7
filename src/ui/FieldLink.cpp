/*
 * Keeps a line edit and one field of a data set's current record in step: scrolling or resetting
 * the data set refreshes the edit through show, and leaving the edit posts a changed text back
 * through writeBack.
 */
#include "ui/FieldLink.h"

#include "ui/Handlers.h"

namespace wms {

FieldLink::FieldLink(QLineEdit *edit, DataSet *dataSet, const QString &field, QObject *parent)
    : QObject(parent), edit_(edit), dataSet_(dataSet), field_(field)
{
    connectHandler(dataSet, &DataSet::afterScroll, this, &FieldLink::show);
    connectHandler(dataSet, &DataSet::reset, this, &FieldLink::show);
    connectHandler(edit, &QLineEdit::editingFinished, this, &FieldLink::writeBack);
}

void FieldLink::show()
{
    // A closed data set leaves the edit empty rather than keeping the last record's text.
    if (edit_ && dataSet_)
        edit_->setText(dataSet_->isOpen() ? dataSet_->value(field_).toString() : QString());
}

void FieldLink::writeBack()
{
    // Only text the user changed since the field was shown goes back.
    if (!edit_ || !dataSet_ || !dataSet_->isOpen() || !edit_->isModified())
        return;
    if (dataSet_->isEmpty())
        dataSet_->append();
    else
        dataSet_->edit();
    dataSet_->setValue(field_, edit_->text());
    edit_->setModified(false);
    dataSet_->post();
}

} // namespace wms
