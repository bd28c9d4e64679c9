/*
 * Gathers shop and site data into one value that the document writers can read without querying
 * again. The shop's record is loaded first and the site's row is laid over it, so reversing the
 * two would let the shop's address overwrite the site's.
 */
#include "sending/clienteinvio.h"

#include "core/session.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/vb.h"
#include "sending/selection.h"

namespace sending {

QString ClienteInvio::nomeCartelle() const
{
    // A name of blanks alone counts as none, which is how the name stays when no site is found.
    return vb::trim(nomeSede).isEmpty() ? nomeNegozio : nomeSede;
}

ClienteInvio clienteInvio(Session &s, qint16 codiceSede)
{
    ClienteInvio c;
    c.codiceCedi = s.codice_cedi;
    c.nomeNegozio = s.nome_cliente.text();
    if (const auto negozio =
            s.dati.first(QStringLiteral("SELECT distri, codfat, ultimoordine, indirizzo, cap, "
                                        "citta, provincia FROM clienti WHERE codcliente = 1"))) {
        c.negozioTrovato = true;
        c.distributore = text(negozio->value(0));
        c.codiceNegozio = vb::cLng(vb::val(text(negozio->value(1))));
        c.ultimoOrdine = negozio->value(2);
        c.indirizzo = text(negozio->value(3));
        c.cap = text(negozio->value(4));
        c.citta = text(negozio->value(5));
        c.provincia = text(negozio->value(6));
    }
    c.codiceSede = codiceSede;
    c.nomeSede = vb::fixed(QString(), 35);
    if (const auto sede = orders::sedeNominata(s.dati, 1, codiceSede)) {
        c.nomeSede = sede->nome;
        // A code that comes out as 0 makes codiceFile and codiceStampato fall back to the shop's.
        c.codiceCediSede = vb::cLng(vb::val(text(sede->codfat)));
        // Each part of the address the site's row holds stands for the shop's.
        const std::pair<const QVariant &, QString &> parti[] = {{sede->indirizzo, c.indirizzo},
                                                                {sede->cap, c.cap},
                                                                {sede->citta, c.citta},
                                                                {sede->provincia, c.provincia}};
        // Only null keeps the shop's part: an empty but non-null value replaces it.
        for (const auto &[suo, indirizzo] : parti)
            if (!suo.isNull())
                indirizzo = suo.toString();
    }
    return c;
}

qint16 sedeDellInvio(const Selection &selection, qint32 anno)
{
    // With lines of 2023 and 2024, anno 2024 skips the first; later lines' sites are not compared.
    for (const SelectedLine &l : selection.lines)
        if (anno == 0 || l.key.anno == anno)
            return l.codsede;
    return 0;
}

} // namespace sending
