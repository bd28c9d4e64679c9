/*
 * Recognises internal article codes and names the shop's Telxon files.
 */
#include "terminals/telxon/record.h"

#include "core/session.h"
#include "platform/vb/vb.h"

namespace terminals::telxon {

qint32 codiceInterno(const QString &codice)
{
    // "0000000001234" gives 1234; "8001234567890" gives 0, because its first eight columns are not
    // worth 0.
    if (vb::val(vb::mid(codice, 1, 8)) != 0)
        return 0;
    const double interno = vb::val(vb::mid(codice, 9, 5));
    return interno > 0 ? vb::cLng(interno) : 0;
}

QString nomeFileTelxon(const QString &codiceNegozio)
{
    // Padding goes on the right: shop 7 gives "007  .DAT".
    return QStringLiteral("00") + vb::fixed(codiceNegozio, 3) + QStringLiteral(".DAT");
}

QString fileOrdineTelxon(const Session &session)
{
    return session.unita_disco.text() + session.cartella_dati +
           nomeFileTelxon(QString::number(session.codice_cedi));
}

} // namespace terminals::telxon
