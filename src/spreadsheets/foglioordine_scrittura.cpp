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
                    const std::vector<RigaLetta> &righe, const SoloMancanti &solo, const Posto &posto)
{
    Richiesta muta = req;
    muta.mostra = nullptr;
    std::vector<RigaLetta> mancanti;
    for (size_t i = 0; i < righe.size(); ++i)
        if (solo.righe[i])
            mancanti.push_back(righe[i]);
    Esito prova;
    Righe ordine;
    if (!scegliOrdine(db, posto, ordine, prova))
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

QString nomeOrdine(qint32 anno, qint32 numero)
{
    return QStringLiteral("n. %1/%2").arg(numero).arg(anno);
}

// An existing order the rows go into, named by `parole`; a client layout's rows in an order not of
// their client say whose it is.
Posto inOrdine(Database &db, const Politica &p, const QString &cliente, const OrderKey &ordine,
               const QString &parole)
{
    Posto posto{ordine, parole, {}, {}};
    if (!p.nome_cliente)
        return posto;
    const auto testata = orders::testataSalvata(db, ordine.anno, ordine.numero);
    const QString suo = testata ? testata->cliente_nome.trimmed() : QString();
    const QString delFoglio = cliente.trimmed();
    if (suo.compare(delFoglio, Qt::CaseInsensitive) == 0)
        return posto;
    posto.diChi = QStringLiteral("un ordine %1")
                      .arg(suo.isEmpty() ? QStringLiteral("del negozio") : QStringLiteral("di ") + suo);
    if (!delFoglio.isEmpty())
        posto.diChi += QStringLiteral(" e non di ") + delFoglio;
    posto.parole += QStringLiteral(", che è ") + posto.diChi;
    return posto;
}

} // namespace

Posto postoDellOpzione(Database &db, const Politica &p, const Richiesta &req, const QString &cliente)
{
    const qint32 anno = req.testata.anno;
    const std::optional<qint32> ultimo = req.aggiunge ? orders::ultimoOrdine(db, anno) : std::nullopt;
    if (!ultimo)
        return {std::nullopt, QStringLiteral("in un nuovo ordine"), {}, {}};
    const QString nome = nomeOrdine(anno, *ultimo);
    if (!orders::daInviare(db, anno, *ultimo))
        return {std::nullopt,
                {},
                QStringLiteral("l'ultimo ordine dell'anno, %1, %2")
                    .arg(nome, orders::nonPiuDaInviare(db, {anno, *ultimo, {}})),
                {}};
    return inOrdine(db, p, cliente, {anno, *ultimo}, QStringLiteral("nell'ultimo ordine dell'anno, ") + nome);
}

Posto postoDelleMancanti(Database &db, const Politica &p, const Richiesta &req, const QString &cliente,
                         const orders::FoglioImportato &prima)
{
    const QString nome = nomeOrdine(prima.anno, prima.numero);
    if (orders::daInviare(db, prima.anno, prima.numero))
        return inOrdine(db, p, cliente, {prima.anno, prima.numero}, QStringLiteral("nell'ordine ") + nome);
    Posto posto = postoDellOpzione(db, p, req, cliente);
    if (posto.preso())
        posto.parole +=
            QStringLiteral(", perché l'ordine %1 %2").arg(nome, orders::nonPiuDaInviare(db, prima));
    return posto;
}

bool giaImportato(Database &db, const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                  const std::vector<RigaLetta> &righe, const fogliimportati::Acquisizione &impronta, Esito &e,
                  std::optional<SoloMancanti> &solo, Posto &posto)
{
    catalogo::Catalogo catalogo(db);
    orders::Forma forma{impronta.tipo, impronta.chiavi, {}, {}};
    forma.foglio = true;
    forma.articolo = [&](size_t i) { return i < righe.size() ? articoloDi(catalogo, righe[i]) : 0; };
    const orders::GiaAcquisito gia =
        orders::giaAcquisito(db, {forma}, false, [&req] { return files::digestOf(req.percorso); });
    if (!gia.chiede())
        return false;
    const orders::Nomi nomi{
        QStringLiteral("riga"), QStringLiteral("righe"), [](const orders::FoglioImportato &o) {
            // A run kept without its time names none.
            const QString nome = nomeOrdine(o.anno, o.numero);
            return o.quando.isEmpty() ? QStringLiteral("nell'ordine %1").arg(nome)
                                      : QStringLiteral("nell'ordine %1 (%2)").arg(nome, o.quando);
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
    const Posto doveMancano = manca ? postoDelleMancanti(db, p, req, e.cliente, ultimo) : Posto{};
    const Esito prova = manca && doveMancano.preso()
                            ? provaMancanti(db, sheet, p, req, righe, mancanti, doveMancano)
                            : Esito{};
    const size_t quante = size_t(std::max(0, prova.scritte));
    const bool scriveQualcosa = quante > 0;
    // No answer could write: nothing is asked, and step 6 says why the option's place takes nothing.
    if (!posto.preso() && !scriveQualcosa)
        return false;
    QString domanda = QStringLiteral("Il file %1 è già stato importato: %2.\nImportarlo di nuovo ?\n\n")
                          .arg(req.mostrato, orders::dove(gia, nomi));
    const QString tutte = righe.size() == 1 ? QStringLiteral("la sua riga")
                                            : QStringLiteral("tutte le sue %1 righe").arg(righe.size());
    domanda += posto.preso()
                   ? QStringLiteral("Sì: importa di nuovo %1 %2.\n").arg(tutte, posto.parole)
                   : QStringLiteral("Non si %1 di nuovo %2: %3.\n")
                         .arg(righe.size() == 1 ? QStringLiteral("importa") : QStringLiteral("importano"),
                              tutte, posto.rifiuto);
    const QString apart = nonImportabili(prova.scartate);
    if (scriveQualcosa) {
        domanda += QStringLiteral("%1: importa %2 che non %3 in nessun ordine, %4.%5\n")
                       .arg(orders::soloCioCheManca, righeDette(quante),
                            quante == 1 ? QStringLiteral("è") : QStringLiteral("sono"), doveMancano.parole,
                            apart.isEmpty() ? QString()
                                            : QStringLiteral(" Delle righe che mancano, ") + apart + u'.');
    } else if (!apart.isEmpty()) {
        domanda += QStringLiteral("Delle righe che mancano, %1.\n").arg(apart);
    }
    domanda += QStringLiteral("No: non importa niente.");
    const msg::Buttons risposte = !scriveQualcosa ? msg::Buttons::YesNo
                                  : posto.preso() ? msg::Buttons::YesPartNo
                                                  : msg::Buttons::PartNo;
    const msg::Answer risposta = req.ancora ? req.ancora(domanda, risposte) : msg::Answer::No;
    if (risposta == msg::Answer::Yes && posto.preso())
        return false;
    if (risposta == msg::Answer::Part && scriveQualcosa) {
        solo = std::move(mancanti);
        posto = doveMancano;
        return false;
    }
    // Nothing of the rows read is told: none was taken.
    Esito annullato;
    annullato.anno = e.anno;
    annullato.stato = Esito::Stato::Annullato;
    annullato.messaggio = QStringLiteral("Il file %1 è già stato importato nell'ordine %2: "
                                         "non è stato importato di nuovo.")
                              .arg(req.mostrato, nomeOrdine(ultimo.anno, ultimo.numero));
    e = std::move(annullato);
    return true;
}

bool scegliOrdine(Database &db, const Posto &posto, Righe &ordine, Esito &e)
{
    const auto rifiuta = [&e](const QString &perche) {
        e.stato = Esito::Stato::Rifiutato;
        e.messaggio = perche;
        return false;
    };
    if (!posto.preso())
        return rifiuta(posto.rifiuto.left(1).toUpper() + posto.rifiuto.mid(1) +
                       QStringLiteral(": le righe non si aggiungono a un ordine inviato o annullato."));
    e.nuovo = !posto.ordine;
    e.diChi = posto.diChi;
    if (e.nuovo)
        return true;
    e.anno = posto.ordine->anno;
    e.numero = posto.ordine->numero;
    // Decided before the question: an order that went meanwhile takes nothing.
    if (const auto no = orders::rifiuto(db, e.anno, e.numero, QStringLiteral("nessuna riga aggiunta")))
        return rifiuta(*no);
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
