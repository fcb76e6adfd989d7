#pragma once

#include <QByteArray>
#include <QString>

namespace wms {

// libxlsxwriter does not check its writes to its own scratch files: a disk
// that fills while it builds a workbook leaves a part cut short inside an
// otherwise sound zip, and reports no error. Every part it writes is one XML
// document, so a whole part ends by closing the element it opens.
// Returns the name of the first part that does not; empty when all are whole.
QString firstPartCutShort(const QByteArray &xlsx);

} // namespace wms
