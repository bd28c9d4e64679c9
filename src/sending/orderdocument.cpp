#include "sending/orderdocument.h"

#include "core/session.h"
#include "orders/linetotal.h"
#include "platform/files/fileops.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "sending/clienteinvio.h"
#include "sending/contenuto.h"
#include "sending/orderdocumentlayout.h"
#include "sending/paths.h"
#include "sending/trasferimento.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

namespace sending {

namespace {

// Right-aligned in n characters: leading blanks, or the first n characters of a longer text.
QString rset(const QString &text, int n)
{
    return text.size() >= n ? text.left(n) : text.rightJustified(n, u' ');
}

// The unit names of the documents; missing units of the known five are added to unita.
class UnitNames
{
public:
    explicit UnitNames(Database &db) : m_db(db)
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT codice, descrizione FROM unita"));
        while (q.next()) {
            const QString code = q.value(0).toString().toUpper();
            if (!m_names.contains(code))
                m_names.insert(code, q.value(1).toString());
        }
    }

    QString name(const QString &code)
    {
        const auto found = m_names.constFind(code.toUpper());
        if (found != m_names.constEnd())
            return *found;
        static const QHash<QString, QString> known = {{QStringLiteral("PL"), QStringLiteral("Platò")},
                                                      {QStringLiteral("CA"), QStringLiteral("Cassa")},
                                                      {QStringLiteral("BU"), QStringLiteral("Busta")},
                                                      {QStringLiteral("VA"), QStringLiteral("Vassosio")},
                                                      {QStringLiteral("SA"), QStringLiteral("Sacco")}};
        const auto k = known.constFind(code);
        // An unknown unit prints as its own code and is not stored under another unit's name.
        if (k == known.constEnd())
            return code;
        m_db.insert(QStringLiteral("unita"),
                    {{QStringLiteral("codice"), code}, {QStringLiteral("descrizione"), *k}});
        m_names.insert(code, *k);
        return *k;
    }

private:
    Database &m_db;
    QHash<QString, QString> m_names;
};

// Article codes that take part in a promotion.
QSet<QString> promotionCodes(Database &db)
{
    QSet<QString> codes;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT trim(articoli) FROM locmo"));
    while (q.next())
        codes.insert(q.value(0).toString());
    return codes;
}

bool nullOr(const QVariant &v, const QString &value)
{
    return !v.isNull() && v.toString() == value;
}

QString code(const SelectedLine &l)
{
    return QString::number(l.articoli);
}

// The document this sending names is removed first: an old one must not pass for this run's.
// False when it cannot be (a folder in its place): told, and the build stops.
bool togliDocumentoVecchio(Session &s, const QString &localFile, const StatusSink &status)
{
    const QString pattern = QDir::toNativeSeparators(
        QDir(s.local(s.unita_disco.text() + s.cartella_dati)).filePath(QStringLiteral("ord*.*")));
    if (s.tipo_file_ordine == 0)
        status(QStringLiteral("Controllo cartella Ordini  ") + pattern);
    if (!QFileInfo::exists(localFile))
        return true;
    if (s.tipo_file_ordine == 0)
        status(QStringLiteral("Cancello Ordine vecchio  ") + pattern);
    QString motivo;
    if (files::removeToReplace(localFile, &motivo))
        return true;
    const QString perche = files::notWritten(localFile, motivo);
    s.messages().inform(perche, msg::Icon::Critical);
    costruzioneFermata(status, perche);
    return false;
}

// Counting pass: the current order and site end as those of the last line; the first header shows
// the first goods type met. The cartons of frozen goods.
qint32 contaSurgelati(SendingState &state, const Selection &selection)
{
    state.tipo_merce = QStringLiteral(" ");
    qint32 surgelati = 0;
    for (const SelectedLine &l : std::as_const(selection.lines)) {
        state.numero_ordine = l.key.numero;
        state.codice_sede = l.codsede;
        if (vb::trim(state.tipo_merce).isEmpty() && !l.tipart.isNull())
            state.tipo_merce = vb::fixed(l.tipart.toString(), 1);
        if (nullOr(l.tipart, QStringLiteral("0")))
            surgelati = vb::cLng(surgelati + l.quantita);
    }
    return surgelati;
}

// The lines in the order they are printed: as chosen, or, where the frozen goods are left out, each
// department by sub-group and description.
QList<const SelectedLine *> ordineDiStampa(const Selection &selection, bool senzaSurgelati)
{
    QList<const SelectedLine *> rows;
    for (const SelectedLine &l : std::as_const(selection.lines))
        rows << &l;
    if (senzaSurgelati)
        std::stable_sort(rows.begin(), rows.end(), [](const SelectedLine *a, const SelectedLine *b) {
            auto key = [](const SelectedLine *l) {
                return std::tuple(l->codgru.isNull() ? -1LL : l->codgru.toLongLong(),
                                  text(l->dessot).toUpper(), text(l->descrizione).toUpper());
            };
            return key(a) < key(b);
        });
    return rows;
}

// What the printing of a document's lines needs to know of the sending and the catalogue.
struct Stampa
{
    DocumentKind kind;
    bool senzaSurgelati;
    bool escludiGranRisparmio;
    QSet<QString> promo;
};

// Why a line stays out of the document, or nothing: frozen goods (and lines without a type) under
// the minimum, promotion lines. A line without a type is recorded as such.
QString motivoEsclusione(const Stampa &stampa, const SelectedLine &l, DocumentResult &r)
{
    const bool department = stampa.kind == DocumentKind::Department;
    const bool found = l.articoloTrovato;
    const QVariant tipoArticolo = found ? l.tipartArticolo : QVariant();
    const QString offerta = found ? text(l.tipoffArticolo) : QString();
    if (stampa.senzaSurgelati && l.tipart.isNull()) {
        // Left out with the frozen goods, though it may be none: told as what it is.
        r.senzaTipo.insert(l.key);
        return found ? QStringLiteral(
                           "senza tipo di merce, esclusa con i surgelati sotto il minimo di 15 colli")
                     : QStringLiteral("articolo non trovato nel catalogo, senza tipo di merce: esclusa con i "
                                      "surgelati sotto il minimo di 15 colli");
    }
    if (stampa.senzaSurgelati && !documento::differs(l.tipart, QStringLiteral("0")))
        return QStringLiteral("surgelati sotto il minimo di 15 colli");
    if (stampa.promo.contains(code(l)) &&
        (!department || (!(tipoArticolo.isNull() || tipoArticolo.toString() == u'0') &&
                         !(offerta == u'V' && stampa.escludiGranRisparmio))))
        return QStringLiteral("articolo in promozione");
    return {};
}

// A printed line; the department document's prices with their VAT, added to the document's totals.
documento::DocLine rigaStampata(const SelectedLine &l, DocumentKind kind, UnitNames &units, Currency &vat,
                                Currency &grand)
{
    documento::DocLine d;
    d.row = &l;
    d.codice = code(l);
    d.ean = vb::fixed(text(l.eanrig), 13);
    d.descrizione = stampaIlListino(l, Documento::Reparti) ? l.desa50.toString() : text(l.descrizione);
    d.tipart = l.tipart;
    d.codgru = l.codgru;
    d.desgru = text(l.desgru);
    d.note = text(l.note);
    d.quantitaValore = l.quantita;
    d.quantita = rset(vb::format(l.quantita, QStringLiteral("###,###,###")), 9);
    const QString unitCode = rset(vb::trim(text(l.unitam)), 2);
    d.unita = units.name(unitCode);
    if (kind != DocumentKind::Department)
        return d;
    const double rate = vb::val(text(l.iva)) / 100;
    const Currency prezzo = Currency::fromDouble(l.prezzo);
    const Currency totale = Currency::fromDouble(l.totrig);
    d.prezzoIvato = rset((prezzo + prezzo * rate).format(QStringLiteral("###,##0.000")), 9);
    d.iva = rset(text(l.iva), 3);
    d.imballo = rset(vb::format(l.imballo, QString()), 3);
    const double pezzi = orders::pezziCartoni(vb::trim(unitCode), l.quantita, l.imballo);
    d.pezzi = rset(vb::format(pezzi, QStringLiteral("###,###,###")), 9);
    const Currency lineVat = totale * rate;
    d.importo = (totale + lineVat).format(QStringLiteral("###,###.00"));
    d.righe = totale + lineVat;
    vat += lineVat;
    grand += totale + lineVat;
    return d;
}

// The lines the document prints; each one it leaves out is recorded in `r` and told, and why, once
// for each reason, in `motivi`.
QList<documento::DocLine> righeStampate(Session &s, const Stampa &stampa,
                                        const QList<const SelectedLine *> &rows, DocumentResult &r,
                                        Currency &vat, Currency &grand, const StatusSink &status,
                                        QStringList &motivi)
{
    UnitNames units(s.dati);
    QList<documento::DocLine> lines;
    for (const SelectedLine *l : std::as_const(rows)) {
        const QString reason = motivoEsclusione(stampa, *l, r);
        if (reason.isEmpty()) {
            lines << rigaStampata(*l, stampa.kind, units, vat, grand);
            continue;
        }
        r.leftOut.insert(l->key);
        if (!motivi.contains(reason))
            motivi << reason;
        if (stampa.promo.contains(code(*l)))
            r.inPromozione.insert(l->key);
        status(QStringLiteral("Riga non stampata: ordine ") + QString::number(l->key.numero) + u'/' +
               QString::number(l->key.anno) + QStringLiteral(" articolo ") + code(*l) + u' ' +
               vb::trim(text(l->descrizione)) + QStringLiteral(" (") + reason + u')');
    }
    return lines;
}

// The input as printed: the totals of the lines the document carries, amounts and cartons alike, not
// of the lines it leaves out.
DocumentInput inputStampato(const DocumentInput &in, const QList<documento::DocLine> &lines)
{
    TotaliScelti stampati;
    for (const documento::DocLine &d : std::as_const(lines))
        stampati.aggiungi(d.row->totrig, d.quantitaValore);
    DocumentInput stampato = in;
    stampato.totordw = stampati.totaleTesto();
    stampato.totcolliw = stampati.colliTesto();
    return stampato;
}

// The page header: the shop and the site of the sending, the order as the counting pass left it
// (the site of its last line chooses between the shop's name and the site's).
void compilaIntestazione(HeaderData &h, const ClienteInvio &cliente, const SendingState &state,
                         const DocumentInput &in)
{
    h.distributore = cliente.distributore;
    h.codice_cliente = cliente.codiceStampato();
    h.nome_cliente = cliente.nomeDocumenti(state.codice_sede);
    h.indirizzo_sede = cliente.indirizzo;
    h.cap_sede = cliente.cap;
    h.citta_sede = cliente.citta;
    h.provincia_sede = cliente.provincia;
    h.numero_ordine = state.numero_ordine;
    h.tipo_merce = state.tipo_merce;
    h.dataw = in.dataw;
    h.datcow = in.datcow;
}

} // namespace

QString orderPdfPath(const Session &session)
{
    return QStringLiteral("C:") + session.cartella_dati + QStringLiteral("ORDINE.PDF");
}

// The steps: the old document removed; the shop, the chosen lines and their site read; the lines
// counted, ordered and sifted into those printed; the header filled; the PDF written and put in place.
DocumentResult unico(Session &s, SendingState &state, DocumentKind kind, const DocumentInput &in,
                     const StatusSink &status)
{
    DocumentResult r;
    const bool department = kind == DocumentKind::Department;
    state.fatto_normale = false;
    r.nomefile = orderPdfPath(s);
    r.localFile = s.local(r.nomefile);
    status(QStringLiteral("Programma pronto per eseguire le operazioni desiderate"));
    if (!togliDocumentoVecchio(s, r.localFile, status))
        return r;

    r.selection = chosenOrders(s.dati, department ? LineOrder::Group : LineOrder::TypeGroupName);
    if (in.soltanto)
        soltanto(r.selection, *in.soltanto);
    avvisaNonIntere(s.messages(), r.selection);
    // The site of the first chosen line: its name and address are printed.
    const ClienteInvio cliente = clienteInvio(s, sedeDellInvio(r.selection));
    state.codice_sede = cliente.codiceSede;
    state.codice_cedi_sede = cliente.codiceCediSede;
    state.distributore = cliente.distributore;
    state.nome_sede = cliente.nomeSede;
    if (!department)
        state.numero_ordine = vb::cLng(vb::val(in.numerw));
    state.anno_ordine = vb::cLng(vb::val(in.annow));

    SplitPathParts parts;
    splitPath(QStringLiteral("c:") + s.cartella_dati + QStringLiteral("Ordine"), parts);
    status(QStringLiteral("Start creazione  pdf ..."));
    status(QStringLiteral("Imposto il file  "));
    status(QStringLiteral("INIZIO ELABORAZIONI ORDINI  "));
    if (r.selection.isEmpty()) {
        costruzioneFermata(status, nienteDaInviare(r.selection));
        return r;
    }

    // Under the minimum the department document leaves frozen goods (and lines without a type) out
    // and sorts each department by sub-group and description.
    const qint32 surgelati = contaSurgelati(state, r.selection);
    const bool senzaSurgelati = department && surgelati < 15;
    const Stampa stampa{kind, senzaSurgelati, s.escludi_gran_risparmio != 0, promotionCodes(s.dati)};
    Currency vat, grand;
    QStringList motivi;
    const QList<documento::DocLine> lines =
        righeStampate(s, stampa, ordineDiStampa(r.selection, senzaSurgelati), r, vat, grand, status, motivi);
    // A document of no line carries no order: it is not built, and the clerk reads why.
    if (lines.isEmpty()) {
        costruzioneFermata(status, QStringLiteral("Nessuna delle righe scelte va nel documento: ") +
                                       motivi.join(QStringLiteral("; ")));
        return r;
    }
    state.fatto_normale = true;
    HeaderData h;
    compilaIntestazione(h, cliente, state, in);

    QElapsedTimer timer;
    timer.start();
    if (const QString cause =
            documento::scriviPdf(s, kind, h, inputStampato(in, lines), lines, vat, grand, r, status);
        !cause.isEmpty()) {
        status(QStringLiteral("Error[1]: ") + cause);
        const QString perche = QStringLiteral("Il file ") + QDir::toNativeSeparators(r.localFile) +
                               QStringLiteral(" non è stato creato: ") + cause;
        s.messages().inform(perche, msg::Icon::Critical);
        costruzioneFermata(status, perche);
        return r;
    }
    r.written = QFile::exists(r.localFile);
    if (!r.written)
        costruzioneFermata(status, QStringLiteral("Il file ") + QDir::toNativeSeparators(r.localFile) +
                                       QStringLiteral(" non è stato creato"));
    if (r.written) {
        status(QStringLiteral("File creato  ") + QStringLiteral(" e pronto per essere inviato ..."));
        status(u'"' + QDir::toNativeSeparators(r.localFile) + QStringLiteral("\" è stato creato (") +
               QString::number(timer.elapsed() / 1000) + QStringLiteral(" secondi)"));
    }
    return r;
}

} // namespace sending
