#include "spreadsheets/foglioordinepassi.h"

#include "orders/acquisizioni.h"
#include "orders/ordertotals.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"

#include <QDateTime>
#include <set>

// Steps 5, 6 and 9 of the workbook order import: whether the rows went into an order already, the
// order they go into, and its writing with the record of the workbook.
namespace fogli::passi {

bool giaImportato(Database &db, const Richiesta &req, const fogliimportati::Acquisizione &impronta, Esito &e)
{
    const orders::GiaAcquisito gia = orders::giaAcquisito(db, impronta.tipo, impronta.chiavi, false,
                                                          [&req] { return files::digestOf(req.percorso); });
    if (!gia.chiede())
        return false;
    const orders::Nomi nomi{
        QStringLiteral("riga"), QStringLiteral("righe"), [](const orders::FoglioImportato &o) {
            return QStringLiteral("nell'ordine n. %1/%2 (%3)").arg(o.numero).arg(o.anno).arg(o.quando);
        }};
    const QString domanda = QStringLiteral("Il file %1 è già stato importato: %2.\nImportarlo di nuovo ?")
                                .arg(req.mostrato, orders::dove(gia, nomi));
    if (req.ancora && req.ancora(domanda))
        return false;
    // Nothing of the rows read is told: none was taken.
    Esito annullato;
    annullato.anno = e.anno;
    annullato.stato = Esito::Stato::Annullato;
    const orders::FoglioImportato &ultimo = gia.ordini.front().ordine;
    annullato.messaggio = QStringLiteral("Il file %1 è già stato importato nell'ordine n. %2/%3: "
                                         "non è stato importato di nuovo.")
                              .arg(req.mostrato)
                              .arg(ultimo.numero)
                              .arg(ultimo.anno);
    e = std::move(annullato);
    return true;
}

bool scegliOrdine(Database &db, const Richiesta &req, Righe &ordine, Esito &e)
{
    const std::optional<qint32> ultimo = orders::ultimoOrdine(db, req.testata.anno);
    e.nuovo = !req.aggiunge || !ultimo;
    if (e.nuovo)
        return true;
    e.numero = *ultimo;
    if (!orders::daInviare(db, req.testata.anno, e.numero)) {
        e.stato = Esito::Stato::Rifiutato;
        e.messaggio = QStringLiteral("L'ultimo ordine dell'anno (n. %1) non è da trasmettere: le righe "
                                     "non si aggiungono a un ordine inviato o annullato.")
                          .arg(e.numero);
        return false;
    }
    ordine.carica(db, e.anno, e.numero);
    return true;
}

bool scrivi(Database &db, const Politica &p, const Richiesta &req, fogliimportati::Acquisizione impronta,
            const std::vector<RigaLetta> &righe, Righe &ordine, Esito &e)
{
    const bool cambiate = ordine.cambiataQualcuna();
    std::vector<orders::Line> nuove = ordine.daScrivere();
    if (nuove.empty() && !cambiate) {
        e.stato = Esito::Stato::Niente;
        return false;
    }
    // Told before anything is written, with the quantities changed above.
    if (qint64(ordine.esistenti() + nuove.size()) > orders::righeMassime) {
        errore(e, QStringLiteral("Un ordine non può avere più di %1 righe.").arg(orders::righeMassime));
        return false;
    }
    if (e.nuovo) {
        orders::OrderDraft draft;
        draft.header = req.testata;
        draft.header.numero = 0;
        if (p.nome_cliente) {
            // The client layout's order keeps the client its rows name in fields of its own (never
            // in the shop record): the header's customer and site stay the shop's and the site's,
            // as every later write of the header has them.
            draft.header.cliente_nome = e.cliente;
            draft.header.cliente_indirizzo = e.indirizzo;
        }
        draft.lines = std::move(nuove);
        e.numero = orders::writeOrder(db, draft);
        e.ultimaRiga = int(draft.lines.size());
    } else {
        for (const RigaOrdine &r : ordine.righe)
            if (r.cambiata)
                orders::rewriteQuantity(db, r.line);
        const qint32 last = orders::appendLines(db, e.anno, e.numero, std::move(nuove));
        e.ultimaRiga = last ? last : orders::ultimaRiga(db, e.anno, e.numero);
    }
    // The line totals stay as written; the header gets their sums.
    orders::totalizza(db, e.anno, e.numero, orders::TotalMode::GridChange);
    // A row listed gave no line.
    std::set<int> scartate;
    for (const Scartata &s : e.scartate)
        scartate.insert(s.riga);
    impronta.nellOrdine.clear();
    for (const RigaLetta &r : righe)
        impronta.nellOrdine.push_back(!scartate.count(r.riga));
    orders::registraAcquisizione(db, impronta, e.anno, e.numero, req.mostrato, QDateTime::currentDateTime());
    return true;
}

} // namespace fogli::passi
