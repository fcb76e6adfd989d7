/*
 * Escapes with Qt's four entities, then turns the apostrophe into &#39; as well.
 */
#include "documents/HtmlText.h"

namespace wms {

QString htmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped(); // < > & "
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

} // namespace wms
