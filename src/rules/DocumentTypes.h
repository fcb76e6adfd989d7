#pragma once

#include <QString>

namespace wms {

// Receiving notes and inventories are counted blind: the store keeper sees
// which articles the document holds, never how many it expects. Type codes
// compare exactly, case included.
inline bool isBlindCount(const QString &tipDoc)
{
    return tipDoc == QLatin1String("NIR") || tipDoc == QLatin1String("Inv") || tipDoc == QLatin1String("InvPret");
}

} // namespace wms
