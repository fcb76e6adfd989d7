/*
 * Doubles each single quote and wraps the text in quotes: it's becomes 'it''s'.
 */
#include "data/filter/Quoting.h"

namespace wms {

QString quotedFilterText(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace wms
