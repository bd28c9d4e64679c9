#include "spreadsheets/foglioordinepassi.h"

#include "database/catalogue.h"
#include "orders/acquisizioni.h"
#include "orders/ordertotals.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"

#include <map>
#include <set>

// Steps 5, 6 and 9 of the workbook order import: whether the rows went into an order already, the
// order they go into, and its writing with the record of the workbook.
namespace fogli::passi {

namespace {

// The article a row names, as the look-ups of step 7 find it (0: none).
qint32 articoloDi(catalogo::Catalogo &catalogo, const RigaLetta &r)
{
    return (r.codice ? r.codice : catalogo.articoloDelBarcode(r.barcode)).value_or(0);
}

QString righeDette(size_t n)
{
    return n == 1 ? QStringLiteral("la riga") : QStringLiteral("le %1 righe").arg(n);
}

// What the third answer would write of the rows no order holds: steps 6 to 8 run on them, nothing
// written, nothing shown. The rows it writes, and those it refuses with why.
Esito provaMancanti(Database &db, const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                    const std::vector<RigaLetta> &righe, const SoloMancanti &solo)
{
    Richiesta muta = req;
    muta.mostra = nullptr;
    std::vector<RigaLetta> mancanti;
    for (size_t i = 0; i < righe.size(); ++i)
        if (solo.righe[i])
            mancanti.push_back(righe[i]);
    Esito prova;
    Righe ordine;
    if (!scegliOrdine(db, muta, solo.ordine, ordine, prova))
        return prova;
    const Toccati toccati = componiRighe(db, sheet, p, muta, mancanti, ordine, prova);
    scartaNonIntere(p, toccati, ordine, prova);
    return prova;
}

// The rows that lack but cannot be written, named apart: "1 riga non si può importare: riga 5:
// quantità non intera ...".
QString nonImportabili(const std::vector<Scartata> &scartate)
{
    if (scartate.empty())
        return {};
    QStringList perche;
    for (const Scartata &s : scartate)
        perche << QStringLiteral("riga %1: %2").arg(s.riga).arg(s.motivo);
    const QString motivi = perche.join(QStringLiteral("; "));
    return scartate.size() == 1
               ? QStringLiteral("1 riga non si può importare: %1").arg(motivi)
               : QStringLiteral("%1 righe non si possono importare: %2").arg(scartate.size()).arg(motivi);
}

} // namespace

bool giaImportato(Database &db, const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                  const std::vector<RigaLetta> &righe, const fogliimportati::Acquisizione &impronta, Esito &e,
                  std::optional<SoloMancanti> &solo)
{
    catalogo::Catalogo catalogo(db);
    orders::Forma forma{impronta.tipo, impronta.chiavi, {}, {}};
    forma.foglio = true;
    forma.articolo = [&](size_t i) { return i < righe.size() ? articoloDi(catalogo, righe[i]) : 0; };
    const orders::GiaAcquisito gia =
        orders::giaAcquisito(db, {forma}, false, [&req] { return files::digestOf(req.percorso); });
    if (!gia.chiede())
        return false;
    const auto nome = [](const orders::FoglioImportato &o) {
        return QStringLiteral("n. %1/%2").arg(o.numero).arg(o.anno);
    };
    const orders::Nomi nomi{QStringLiteral("riga"), QStringLiteral("righe"),
                            [&nome](const orders::FoglioImportato &o) {
                                return QStringLiteral("nell'ordine %1 (%2)").arg(nome(o), o.quando);
                            }};
    const orders::FoglioImportato &ultimo = gia.ordini.front().ordine;
    // The third answer: the rows no order holds, offered where steps 6 to 8 write one of them.
    SoloMancanti mancanti;
    mancanti.righe.resize(righe.size());
    bool manca = false;
    for (size_t i = 0; i < righe.size() && i < gia.tenute.size(); ++i) {
        // A row an order perhaps holds is left to the clerk's "Sì".
        mancanti.righe[i] = !gia.tenute[i] && !gia.incerte[i];
        manca = manca || mancanti.righe[i];
    }
    if (orders::daInviare(db, ultimo.anno, ultimo.numero))
        mancanti.ordine = OrderKey{ultimo.anno, ultimo.numero};
    const Esito prova = manca ? provaMancanti(db, sheet, p, req, righe, mancanti) : Esito{};
    const size_t quante = size_t(std::max(0, prova.scritte));
    const bool scriveQualcosa = quante > 0;
    QString domanda = QStringLiteral("Il file %1 è già stato importato: %2.\nImportarlo di nuovo ?")
                          .arg(req.mostrato, orders::dove(gia, nomi));
    const QString apart = nonImportabili(prova.scartate);
    if (scriveQualcosa) {
        const QString dove = mancanti.ordine ? QStringLiteral("nell'ordine %1").arg(nome(ultimo))
                                             : QStringLiteral("in un nuovo ordine, perché l'ordine %1 %2")
                                                   .arg(nome(ultimo), orders::nonPiuDaInviare(db, ultimo));
        domanda += QStringLiteral("\n\nSì: importa di nuovo tutte le sue %1 righe.\n%2: importa %3 che non "
                                  "%4 in nessun ordine, %5.%6\nNo: non importa niente.")
                       .arg(righe.size())
                       .arg(orders::soloCioCheManca, righeDette(quante),
                            quante == 1 ? QStringLiteral("è") : QStringLiteral("sono"), dove,
                            apart.isEmpty() ? QString()
                                            : QStringLiteral(" Delle righe che mancano, ") + apart + u'.');
    } else if (!apart.isEmpty()) {
        domanda += QStringLiteral("\n\nDelle righe che mancano, %1.").arg(apart);
    }
    const msg::Answer risposta = req.ancora ? req.ancora(domanda, scriveQualcosa) : msg::Answer::No;
    if (risposta == msg::Answer::Yes)
        return false;
    if (risposta == msg::Answer::Part && scriveQualcosa) {
        solo = std::move(mancanti);
        return false;
    }
    // Nothing of the rows read is told: none was taken.
    Esito annullato;
    annullato.anno = e.anno;
    annullato.stato = Esito::Stato::Annullato;
    annullato.messaggio = QStringLiteral("Il file %1 è già stato importato nell'ordine %2: "
                                         "non è stato importato di nuovo.")
                              .arg(req.mostrato, nome(ultimo));
    e = std::move(annullato);
    return true;
}

bool scegliOrdine(Database &db, const Richiesta &req, const std::optional<OrderKey> &in, Righe &ordine,
                  Esito &e)
{
    // The third answer: into the earlier order while it is still to send, else into a new one.
    if (in && orders::daInviare(db, in->anno, in->numero)) {
        e.nuovo = false;
        e.anno = in->anno;
        e.numero = in->numero;
        ordine.carica(db, e.anno, e.numero);
        return true;
    }
    const std::optional<qint32> ultimo = orders::ultimoOrdine(db, req.testata.anno);
    e.nuovo = in || !req.aggiunge || !ultimo;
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
            const std::vector<RigaLetta> &righe, const Toccati &toccati, Righe &ordine, Esito &e)
{
    const bool cambiate = ordine.cambiataQualcuna();
    // The identity of each line once written: the order's own; the new ones', by their place among
    // those written, as the store hands them back.
    std::vector<qint64> identita(ordine.righe.size());
    std::vector<size_t> nuoveDi;
    for (size_t i = 0; i < ordine.righe.size(); ++i) {
        const RigaOrdine &r = ordine.righe[i];
        if (r.esistente)
            identita[i] = r.line.identita;
        else if (!r.scartata)
            nuoveDi.push_back(i);
    }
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
        for (size_t k = 0; k < nuoveDi.size() && k < draft.lines.size(); ++k)
            identita[nuoveDi[k]] = draft.lines[k].identita;
    } else {
        for (size_t i = 0; i < ordine.righe.size(); ++i)
            if (ordine.righe[i].cambiata)
                identita[i] = orders::rewriteQuantity(db, ordine.righe[i].line).value_or(identita[i]);
        std::vector<qint64> scritte;
        const qint32 last = orders::appendLines(db, e.anno, e.numero, std::move(nuove), {}, &scritte);
        e.ultimaRiga = last ? last : orders::ultimaRiga(db, e.anno, e.numero);
        for (size_t k = 0; k < nuoveDi.size() && k < scritte.size(); ++k)
            identita[nuoveDi[k]] = scritte[k];
    }
    // The line totals stay as written; the header gets their sums.
    orders::totalizza(db, e.anno, e.numero, orders::TotalMode::GridChange);
    // A row listed gave no line.
    std::set<int> scartate;
    for (const Scartata &s : e.scartate)
        scartate.insert(s.riga);
    // Each row with the line it went into: a row counts as in the order while that line is there.
    std::map<int, qint64> dellaRiga;
    for (auto it = toccati.righeDi.cbegin(); it != toccati.righeDi.cend(); ++it)
        for (const int riga : it.value())
            dellaRiga[riga] = identita[it.key()];
    impronta.nellOrdine.clear();
    impronta.identita.clear();
    for (const RigaLetta &r : righe) {
        // A row left out (an order held it already) went into no line of this run.
        const bool scritta = !scartate.count(r.riga) && dellaRiga.count(r.riga);
        impronta.nellOrdine.push_back(scritta);
        impronta.identita.push_back(scritta && dellaRiga.count(r.riga) ? dellaRiga.at(r.riga) : 0);
    }
    orders::registraAcquisizione(db, impronta, e.anno, e.numero, req.mostrato, req.quando);
    return true;
}

} // namespace fogli::passi
