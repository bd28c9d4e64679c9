/*
 * Looks the unit up by exact comparison and returns its neighbour in a fixed ring.
 */
#include "database/unita.h"

#include <array>

namespace unita {

QString seguente(const QString &unita)
{
    static const std::array<QString, 5> giro = {QStringLiteral("CT"), QStringLiteral("PZ"),
                                                QStringLiteral("BS"), QStringLiteral("FR"),
                                                QStringLiteral("PD")};
    // The modulo closes the ring: PD at index 4 gives (4 + 1) % 5 = 0, CT.
    for (size_t i = 0; i < giro.size(); ++i)
        if (unita == giro[i])
            return giro[(i + 1) % giro.size()];
    return unita;
}

} // namespace unita
