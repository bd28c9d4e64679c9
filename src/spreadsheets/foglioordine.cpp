#include "spreadsheets/foglioordine.h"

#include "spreadsheets/foglioordinepassi.h"

#include "database/catalogue.h"
#include "orders/acquisizioni.h"
#include "orders/linetotal.h"
#include "orders/ordertotals.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/files/readfile.h"
#include "platform/vb/decimaltext.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <cmath>
#include <QFile>
#include <QHash>
#include <set>

namespace fogli {

using passi::RigaLetta;
using passi::RigaOrdine;
using passi::Righe;

namespace {

const QString zeri = QStringLiteral("0000000000000");
const QString ct = QStringLiteral("CT");

std::vector<Politica> tabella()
{
    std::vector<Politica> t;
    Politica generico; // A quantity, B barcode
    generico.nome = QStringLiteral("lis06b");
    t.push_back(generico);

    Politica velnor; // C address, D name, J code, K barcode, N pieces
    velnor.nome = QStringLiteral("velnor");
    velnor.quantita = 14;
    velnor.barcode = 11;
    velnor.codice = 10;
    velnor.indirizzo = 3;
    velnor.nome_cliente = 4;
    velnor.chiave = Chiave::CodiceOBarcode;
    velnor.unita = Unita::Pezzi;
    t.push_back(velnor);

    Politica listino; // A quantity, B unit word, C barcode
    listino.nome = QStringLiteral("lis06c");
    listino.barcode = 3;
    listino.parola = 2;
    listino.unita = Unita::Parola;
    listino.barcodeRiga = BarcodeRiga::Articolo;
    listino.stampaNonTrovati = false;
    listino.ultimaRiga = 12000;
    t.push_back(listino);

    Politica email; // sheet "ordinialim": A quantity in cartons, C barcode
    email.nome = QStringLiteral("lis06e");
    email.nomeFoglio = QStringLiteral("ordinialim");
    email.barcode = 3;
    email.unita = Unita::Cartoni;
    t.push_back(email);

    Politica volantino; // A code or barcode, B quantity, C unit word
    volantino.nome = QStringLiteral("lis06f");
    volantino.quantita = 2;
    volantino.barcode = 1;
    volantino.parola = 3;
    volantino.chiave = Chiave::NoveCaratteri;
    volantino.unita = Unita::Parola;
    volantino.barcodeRiga = BarcodeRiga::Articolo;
    volantino.stampaNonTrovati = false;
    t.push_back(volantino);

    Politica colonnaE; // A supplier's code (shown), B barcode, E quantity in cartons
    colonnaE.nome = QStringLiteral("lis06d");
    colonnaE.quantita = 5;
    colonnaE.barcode = 2;
    colonnaE.mostrato = 1;
    colonnaE.unita = Unita::Cartoni;
    t.push_back(colonnaE);
    return t;
}

const std::vector<Politica> &tutte()
{
    static const std::vector<Politica> t = tabella();
    return t;
}

// A text that is a number in either notation ("8001234567890", "2,5").
std::optional<double> numeroDelTesto(const QString &text)
{
    const QString t = text.trimmed();
    if (!vb::isNumeric(t))
        return std::nullopt;
    return QString(t).replace(u',', u'.').toDouble();
}

bool intero(double v)
{
    return std::isfinite(v) && v == std::floor(v);
}

// A sum of typed quantities with every digit: the general format keeps 15 of them, and 60000 added
// to 999999999999999 would read 1000000000060000.
QString somma(double v)
{
    constexpr double esatto = 9007199254740992.0; // 2^53: every whole number below is exact
    if (intero(v) && std::abs(v) < esatto)
        return QString::number(qint64(v));
    return vb::numberText(v);
}

// The article fields an order line takes.
struct Articolo
{
    qint32 codart = 0;
    QString desart, umart, ea1art, desgru;
    double imbart = 0;
    Currency przart;
    qint32 ivart = 0;
};

class Anagrafica
{
public:
    explicit Anagrafica(Database &db)
        : m_catalogo(db),
          m_articolo(db, QStringLiteral("SELECT desart, umart, imbart, przart, ivart, ea1art, "
                                        "desgru FROM articolo WHERE codart = ? "
                                        "ORDER BY rowid LIMIT 1"))
    {}

    std::optional<qint32> delBarcode(const QString &ean) { return m_catalogo.articoloDelBarcode(ean); }
    std::optional<QString> barcodeDi(qint32 codice) { return m_catalogo.barcodeDellArticolo(codice); }

    std::optional<Articolo> articolo(qint32 codice)
    {
        m_articolo.reset();
        m_articolo.bind(0, qint64(codice));
        if (!m_articolo.step())
            return std::nullopt;
        Articolo a;
        a.codart = codice;
        a.desart = m_articolo.text(0);
        a.umart = m_articolo.text(1);
        a.imbart = m_articolo.number(2).value_or(0);
        a.przart = Currency::fromDouble(m_articolo.number(3).value_or(0));
        a.ivart = vb::cLng(m_articolo.number(4).value_or(0));
        a.ea1art = m_articolo.text(5);
        a.desgru = m_articolo.text(6);
        return a;
    }

private:
    catalogo::Catalogo m_catalogo;
    Statement m_articolo;
};

// A row with nothing in its quantity cell orders nothing: a template's empty or styled rows, the
// articles of a list the customer did not order.
bool rigaSenzaQuantita(const workbook::Sheet &sheet, const Politica &p, int r)
{
    const workbook::Cell q = sheet.cell(r, p.quantita);
    return q.isEmpty() || (q.kind == workbook::Cell::Kind::Text && q.text.trimmed().isEmpty());
}

// Reads a row that holds a quantity; false with the reason when it cannot be used.
bool leggiRiga(const workbook::Sheet &sheet, const Politica &p, int r, RigaLetta *out, QString *motivo)
{
    out->riga = r;
    const workbook::Cell q = sheet.cell(r, p.quantita);
    *motivo = formatoNonNumerico(sheet, r, p.quantita, QStringLiteral("quantità"));
    if (!motivo->isEmpty())
        return false;
    const std::optional<double> letta = quantita(q);
    if (!letta && q.kind == workbook::Cell::Kind::Error) {
        *motivo = QStringLiteral("quantità non valida (%1)").arg(q.text);
        return false;
    }
    out->quantita = letta.value_or(0);
    // Every row that holds a quantity is written or listed: the summary's counts add up.
    if (out->quantita == 0) {
        *motivo = QStringLiteral("quantità zero o non numerica (\"%1\")").arg(testo(q));
        return false;
    }
    if (out->quantita < 0) {
        *motivo = QStringLiteral("quantità negativa (\"%1\")").arg(testo(q));
        return false;
    }
    // The order record sends whole numbers: a fraction would go out as another quantity.
    if (!intero(out->quantita)) {
        *motivo = QStringLiteral("quantità non intera nella cella %1 (\"%2\")")
                      .arg(workbook::cellReference(r, p.quantita), testo(q));
        return false;
    }
    if (p.parola)
        out->parola = vb::trim(testo(sheet.cell(r, p.parola)));
    if (p.mostrato) {
        const QString a = testo(sheet.cell(r, p.mostrato));
        out->mostrato = a.size() < 10 ? vb::cLng(numeroDelTesto(a).value_or(0)) : 0;
    }
    const workbook::Cell b = sheet.cell(r, p.barcode);
    if (p.chiave == Chiave::NoveCaratteri && testo(b).size() == 9) {
        const std::optional<double> codice = numeroDelTesto(testo(b));
        if (!codice) {
            *motivo = QStringLiteral("codice articolo non numerico (\"%1\")").arg(testo(b));
            return false;
        }
        out->codice = vb::cLng(*codice);
        return true;
    }
    if (p.chiave == Chiave::CodiceOBarcode) {
        const workbook::Cell j = sheet.cell(r, p.codice);
        const std::optional<double> codice = j.kind == workbook::Cell::Kind::Number
                                                 ? std::optional<double>(j.number)
                                                 : numeroDelTesto(testo(j));
        if (codice && vb::cLng(*codice) != 0) {
            out->codice = vb::cLng(*codice);
            out->barcode = barcode(sheet.cell(r, p.barcode)).value_or(zeri);
            return true;
        }
    }
    const std::optional<QString> ean = barcode(b);
    if (!ean) {
        *motivo = QStringLiteral("codice a barre non numerico (\"%1\")").arg(testo(b));
        return false;
    }
    out->barcode = *ean;
    return true;
}

// What a row asks for: a quantity in a unit, and the pieces it makes where a pack says them.
struct Chiesto : orders::Chiesta
{
    bool inPezzi = false; // the sheet counts pieces (velnor)
};

Chiesto chiesto(const Politica &p, const Articolo &a, const RigaLetta &r)
{
    Chiesto c;
    switch (p.unita) {
    case Unita::Articolo:
    case Unita::Pezzi:
        c.unita = a.umart;
        break;
    case Unita::Parola:
        c.unita = unitaDellaParola(r.parola);
        break;
    case Unita::Cartoni:
        c.unita = ct;
        break;
    }
    if (p.unita != Unita::Pezzi) {
        c.quantita = r.quantita;
        c.pezzi = orders::pezziDellUnita(c.unita, c.quantita, a.imbart);
        return c;
    }
    // Pieces: a carton article takes the cartons they make (judged whole on the line's sum), an
    // article sold by any other unit the pieces themselves.
    c.inPezzi = true;
    c.pezzi = r.quantita;
    if (c.unita == ct)
        c.quantita = a.imbart != 0 ? r.quantita / a.imbart : 0;
    else
        c.quantita = r.quantita;
    return c;
}

// What was asked, as the clerk reads it: "2 CT", "16 pezzi".
QString detto(const Chiesto &c)
{
    return c.inPezzi ? QStringLiteral("%1 pezzi").arg(somma(*c.pezzi))
                     : QStringLiteral("%1 %2").arg(somma(c.quantita), c.unita.trimmed());
}

// Where a row goes among its article's lines, by the merge rule of every road (the index in
// `ordine.righe`).
orders::Destinazione destino(const passi::Righe &ordine, const std::vector<size_t> &sue, const Chiesto &c)
{
    orders::Destinazione d = orders::destinazione(c, sue.size(), [&](size_t i) -> orders::UnitaRiga {
        const orders::Line &l = ordine.righe[sue[i]].line;
        return {l.unitam, l.imballo};
    });
    if (d.riga)
        d.riga = sue[*d.riga];
    return d;
}

// Why a row goes beside its article's line of another unit, not into it.
QString aParte(const Chiesto &c, const orders::Line &sua, qint32 articolo)
{
    const QString unita = sua.unitam.trimmed();
    const QString perche = c.pezzi && unita == ct && sua.imballo > 0
                               ? QStringLiteral("non fanno cartoni interi della sua riga in CT (imballo %1)")
                                     .arg(vb::numberText(sua.imballo))
                               : QStringLiteral("la sua riga è in %1").arg(unita);
    return QStringLiteral("%1 dell'articolo %2 scritti in una riga a parte in %3: %4")
        .arg(detto(c))
        .arg(articolo)
        .arg(c.unita.trimmed(), perche);
}

// Adds what the row asks to the line the merge rule gave it: in the unit the line counts in (a
// conversion already made), or, for pieces into cartons, the pieces themselves, the cartons their
// sum makes.
void unisci(orders::Line &l, const Chiesto &c, const orders::Destinazione &d)
{
    const QString unita = d.unita.trimmed();
    if (!d.convertita && c.inPezzi && unita == ct) {
        l.colli += *c.pezzi;
        if (l.imballo != 0)
            l.quantita = l.colli / l.imballo;
    } else {
        l.quantita += d.convertita.value_or(c.quantita);
        l.colli = orders::pezziCartoni(unita, l.quantita, l.imballo);
    }
    l.totrig = orders::totale::pezziAlCentesimo(l.colli, l.prezzo);
}

orders::Line nuovaRiga(const Politica &p, const Articolo &a, const Chiesto &c, const QString &ean,
                       const QDate &data)
{
    orders::Line l;
    l.bdator = data;
    l.articoli = a.codart;
    l.eanrig = p.barcodeRiga == BarcodeRiga::Articolo ? a.ea1art : ean;
    l.iva = a.ivart;
    l.imballo = a.imbart;
    l.descrizione = a.desart;
    l.prezzo = a.przart;
    l.desgru = a.desgru;
    l.desfor = QStringLiteral(" ");
    l.unitam = c.unita;
    l.quantita = c.quantita;
    l.colli = c.inPezzi ? *c.pezzi : orders::pezziCartoni(l.unitam, l.quantita, l.imballo);
    l.totrig = orders::totale::pezziAlCentesimo(l.colli, l.prezzo);
    return l;
}

Esito &errore(Esito &e, const QString &messaggio)
{
    e.stato = Esito::Stato::Errore;
    e.messaggio = messaggio;
    return e;
}

} // namespace

const Politica *politica(const QString &nome)
{
    for (const Politica &p : tutte())
        if (p.nome == nome)
            return &p;
    return nullptr;
}

QStringList politiche()
{
    QStringList out;
    for (const Politica &p : tutte())
        out << p.nome;
    return out;
}

std::optional<double> numero(const workbook::Cell &cell)
{
    switch (cell.kind) {
    case workbook::Cell::Kind::Number:
    case workbook::Cell::Kind::Date:
        return cell.number;
    case workbook::Cell::Kind::Text:
        // Italian sheets write "1,5": the comma is the decimal one, never the end of the number.
        return vb::valComma(cell.text);
    case workbook::Cell::Kind::Error:
        return std::nullopt;
    default:
        return 0.0;
    }
}

std::optional<double> quantita(const workbook::Cell &cell)
{
    if (cell.kind != workbook::Cell::Kind::Text)
        return numero(cell);
    // A unit word may follow the number ("3 pezzi" is 3), as clerks write it in a cell.
    QStringView testo = QStringView(cell.text).trimmed();
    const qsizetype spazio = testo.indexOf(u' ');
    if (spazio > 0) {
        const QStringView parola = testo.mid(spazio).trimmed();
        if (std::all_of(parola.begin(), parola.end(), [](QChar c) { return c.isLetter() || c == u'.'; }))
            testo = testo.left(spazio);
    }
    const std::optional<vb::DecimalText> d = vb::DecimalText::fromItalian(testo);
    return d ? std::optional<double>(d->toDouble()) : std::nullopt;
}

int ultimaOltre(const workbook::Sheet &sheet, int ultima)
{
    const int ultimaPiena = sheet.lastValueRow();
    return ultimaPiena > ultima ? ultimaPiena : 0;
}

QString righeNonLette(int ultima, int oltre)
{
    if (oltre <= ultima)
        return {};
    return oltre == ultima + 1
               ? QStringLiteral("Il foglio continua fino alla riga %1, oltre \"Alla riga\" %2: la riga %1 "
                                "non è stata letta.")
                     .arg(oltre)
                     .arg(ultima)
               : QStringLiteral("Il foglio continua fino alla riga %1, oltre \"Alla riga\" %2: le righe da "
                                "%3 a %1 non sono state lette.")
                     .arg(oltre)
                     .arg(ultima)
                     .arg(ultima + 1);
}

QString nonLeggibile(const QString &mostrato, const QString &percorso, const QString &motivo)
{
    const QString suo = percorso + QStringLiteral(": ");
    if (!percorso.isEmpty() && motivo.startsWith(suo))
        return QStringLiteral("Il file %1 non si può leggere: %2").arg(mostrato, motivo.mid(suo.size()));
    if (!percorso.isEmpty() && motivo.contains(percorso))
        return QString(motivo).replace(percorso, mostrato);
    return QStringLiteral("Il file %1 non si può leggere: %2").arg(mostrato, motivo);
}

QString formatoNonNumerico(const workbook::Sheet &sheet, int row, int column, const QString &campo)
{
    const bool data = sheet.cell(row, column).kind == workbook::Cell::Kind::Date;
    if (!data && !sheet.percentage(row, column))
        return {};
    return QStringLiteral("%1 in formato %2 nella cella %3 (\"%4\")")
        .arg(campo, data ? QStringLiteral("data") : QStringLiteral("percentuale"),
             workbook::cellReference(row, column), sheet.shownText(row, column));
}

std::optional<QString> barcode(const workbook::Cell &cell)
{
    std::optional<double> value;
    switch (cell.kind) {
    case workbook::Cell::Kind::Empty:
        return zeri;
    case workbook::Cell::Kind::Number:
    case workbook::Cell::Kind::Date:
        value = cell.number;
        break;
    case workbook::Cell::Kind::Text:
        value = numeroDelTesto(cell.text);
        break;
    default:
        break;
    }
    if (!value || *value < 0)
        return std::nullopt;
    return vb::format(*value, zeri).left(13);
}

QString testo(const workbook::Cell &cell)
{
    switch (cell.kind) {
    case workbook::Cell::Kind::Number:
    case workbook::Cell::Kind::Date:
        return vb::numberText(cell.number);
    case workbook::Cell::Kind::Boolean:
        return cell.number != 0 ? QStringLiteral("Vero") : QStringLiteral("Falso");
    default:
        return cell.text;
    }
}

QString unitaDellaParola(const QString &parola)
{
    const QString w = vb::trim(parola);
    if (w == u"PEZZO")
        return QStringLiteral("PZ");
    if (w == u"PEDANA")
        return QStringLiteral("PD");
    if (w == u"BLISTER")
        return QStringLiteral("BS");
    return ct;
}

QString Esito::resoconto() const
{
    QString text = QStringLiteral("Righe lette: %1\nRighe scritte: %2\nRighe scartate: %3")
                       .arg(lette)
                       .arg(scritte)
                       .arg(scartate.size());
    // One line for them all, however many: the refusals follow at once.
    if (senzaQuantita > 0)
        text += QStringLiteral("\nRighe senza quantità: %1").arg(senzaQuantita);
    if (const QString nonLette = righeNonLette(ultima, oltre); !nonLette.isEmpty())
        text += u'\n' + nonLette;
    // The rows refused and those named beside their article's line of another unit, in row order.
    std::vector<Scartata> dette = scartate;
    dette.insert(dette.end(), inAltraUnita.begin(), inAltraUnita.end());
    std::stable_sort(dette.begin(), dette.end(),
                     [](const Scartata &a, const Scartata &b) { return a.riga < b.riga; });
    for (const Scartata &s : dette)
        text += QStringLiteral("\nRiga %1: %2").arg(s.riga).arg(s.motivo);
    return text;
}

void Righe::carica(Database &db, qint32 anno, qint32 numero)
{
    for (const orders::RigaDaUnire &r : orders::righeDaUnire(db, anno, numero)) {
        orders::Line l = r.riga({anno, numero});
        perArticolo[l.articoli].push_back(righe.size());
        righe.push_back({l, l, true});
    }
}

std::vector<size_t> Righe::dellArticolo(qint32 articolo) const
{
    return perArticolo.value(articolo);
}

void Righe::cambia(size_t i, orders::Line line)
{
    righe[i].line = std::move(line);
    righe[i].cambiata = righe[i].esistente;
}

size_t Righe::aggiungi(orders::Line line)
{
    perArticolo[line.articoli].push_back(righe.size());
    righe.push_back({std::move(line), {}, false});
    return righe.size() - 1;
}

void Righe::ripristina(size_t i)
{
    RigaOrdine &r = righe[i];
    if (r.esistente) {
        r.line = r.originale;
        r.cambiata = false;
    } else {
        r.scartata = true;
    }
}

bool Righe::cambiataQualcuna() const
{
    return std::any_of(righe.begin(), righe.end(), [](const RigaOrdine &r) { return r.cambiata; });
}

size_t Righe::esistenti() const
{
    return size_t(std::count_if(righe.begin(), righe.end(), [](const RigaOrdine &r) { return r.esistente; }));
}

std::vector<orders::Line> Righe::daScrivere()
{
    std::vector<orders::Line> out;
    for (RigaOrdine &r : righe)
        if (!r.esistente && !r.scartata)
            out.push_back(std::move(r.line));
    return out;
}

namespace passi {

std::optional<Libro> apri(const Richiesta &req, Esito &e)
{
    if (req.prima < 1) {
        errore(e, QStringLiteral("La riga iniziale deve essere almeno 1."));
        return std::nullopt;
    }
    Libro libro;
    QString error;
    libro.book = workbook::Workbook::open(req.percorso, &error, req.office);
    if (!libro.book) {
        errore(e, nonLeggibile(req.mostrato, req.percorso, error));
        return std::nullopt;
    }
    return libro;
}

workbook::Sheet *foglio(workbook::Workbook &book, const Politica &p, const Richiesta &req, Esito &e)
{
    workbook::Sheet *sheet = p.nomeFoglio.isEmpty() ? book.sheet(p.foglio) : book.sheet(p.nomeFoglio);
    if (!sheet)
        errore(e,
               p.nomeFoglio.isEmpty()
                   ? QStringLiteral("Il file %1 non ha fogli.").arg(req.mostrato)
                   : QStringLiteral("Il file %1 non ha il foglio \"%2\".").arg(req.mostrato, p.nomeFoglio));
    return sheet;
}

std::vector<RigaLetta> leggiRighe(const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                                  Esito &e)
{
    std::vector<RigaLetta> righe;
    bool cliente = false;
    // Down to the last row holding a value: rows only styled past it are no part of the sheet.
    const int ultima = std::min(req.ultima, sheet.lastValueRow());
    e.ultima = req.ultima;
    e.oltre = ultimaOltre(sheet, req.ultima);
    for (int r = req.prima; r <= ultima; ++r) {
        ++e.lette;
        if (rigaSenzaQuantita(sheet, p, r)) {
            ++e.senzaQuantita;
            continue;
        }
        RigaLetta riga;
        QString motivo;
        if (leggiRiga(sheet, p, r, &riga, &motivo)) {
            if (!cliente && (p.nome_cliente || p.indirizzo)) {
                cliente = true;
                e.cliente = vb::left(testo(sheet.cell(r, p.nome_cliente)), 45);
                e.indirizzo = vb::left(testo(sheet.cell(r, p.indirizzo)), 10);
            }
            righe.push_back(std::move(riga));
        } else if (!motivo.isEmpty()) {
            e.scartate.push_back({r, motivo});
        }
    }
    return righe;
}

fogliimportati::Acquisizione impronta(const std::vector<RigaLetta> &righe, const Esito &e)
{
    fogliimportati::Acquisizione run{fogliimportati::righe, {}, {}, int(e.scartate.size())};
    run.chiavi.reserve(righe.size());
    for (const RigaLetta &r : righe) {
        fogliimportati::Chiave key;
        key.add(r.barcode);
        key.add(r.codice.value_or(0));
        key.add(r.quantita);
        key.add(r.parola);
        run.chiavi.push_back(key.value());
    }
    return run;
}

bool giaImportato(Database &db, const Richiesta &req, const fogliimportati::Acquisizione &impronta, Esito &e)
{
    const orders::GiaAcquisito gia = orders::giaAcquisito(db, impronta.tipo, impronta.chiavi,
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

Toccati componiRighe(Database &db, const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                     const std::vector<RigaLetta> &righe, Righe &ordine, Esito &e)
{
    Anagrafica anagrafica(db);
    Toccati toccati;
    RigaMostrata mostra;
    for (const RigaLetta &r : righe) {
        mostra.conteggio = r.riga - req.prima + 1;
        mostra.quantita = r.quantita;
        mostra.barcode = r.barcode;
        mostra.descrizione.clear();
        QString ean = r.barcode;
        std::optional<qint32> codice = r.codice;
        if (codice && p.chiave == Chiave::CodiceOBarcode)
            ean = anagrafica.barcodeDi(*codice).value_or(r.barcode);
        if (!codice) {
            codice = anagrafica.delBarcode(r.barcode);
            if (!codice) {
                if (p.stampaNonTrovati)
                    e.nonPresenti << r.barcode;
                e.scartate.push_back(
                    {r.riga, QStringLiteral("codice a barre %1 non presente").arg(r.barcode)});
                mostra.codice = 0;
                if (req.mostra)
                    req.mostra(mostra);
                continue;
            }
        }
        mostra.codice = p.mostrato ? r.mostrato : *codice;
        const std::optional<Articolo> a = anagrafica.articolo(*codice);
        if (!a) {
            e.scartate.push_back({r.riga, QStringLiteral("articolo %1 non in anagrafica").arg(*codice)});
            if (req.mostra)
                req.mostra(mostra);
            continue;
        }
        mostra.descrizione = a->desart;
        if (req.mostra)
            req.mostra(mostra);
        const Chiesto c = chiesto(p, *a, r);
        const std::vector<size_t> sue = ordine.dellArticolo(a->codart);
        const orders::Destinazione d = destino(ordine, sue, c);
        orders::Line line =
            d.riga ? ordine.righe[*d.riga].line : nuovaRiga(p, *a, c, ean, req.testata.dataor);
        if (d.riga)
            unisci(line, c, d);
        // The order record holds five whole digits of quantity; a row added to the article's
        // line names the sum it would make.
        if (line.quantita > orders::quantitaMassima) {
            const QString cella = testo(sheet.cell(r.riga, p.quantita));
            const QString quanto =
                d.riga ? QStringLiteral("%1 (in tutto %2)").arg(cella, somma(line.quantita)) : cella;
            e.scartate.push_back({r.riga, QStringLiteral("quantità %1 oltre il massimo di una riga (%2)")
                                              .arg(quanto)
                                              .arg(orders::quantitaMassima)});
            continue;
        }
        // A row that meets its article's line of another unit is named: converted into it, or
        // beside it.
        if (d.convertita)
            e.inAltraUnita.push_back(
                {r.riga, QStringLiteral("%1 dell'articolo %2 aggiunti alla sua riga in %3: %4 %3")
                             .arg(detto(c))
                             .arg(a->codart)
                             .arg(line.unitam.trimmed(), somma(*d.convertita))});
        else if (!d.riga && !sue.empty())
            e.inAltraUnita.push_back({r.riga, aParte(c, ordine.righe[sue.front()].line, a->codart)});
        ++e.scritte;
        const size_t i = d.riga ? *d.riga : ordine.aggiungi(std::move(line));
        if (d.riga)
            ordine.cambia(i, std::move(line));
        if (!toccati.righeDi.contains(i))
            toccati.righe.push_back(i);
        toccati.righeDi[i].push_back(r.riga);
    }
    return toccati;
}

void scartaNonIntere(const Politica &p, const Toccati &toccati, Righe &ordine, Esito &e)
{
    for (const size_t i : toccati.righe) {
        const orders::Line &l = ordine.righe[i].line;
        if (intero(l.quantita) && l.quantita > 0)
            continue;
        const qint32 articolo = l.articoli;
        const QString motivo =
            p.unita == Unita::Pezzi
                ? (l.imballo > 0 ? QStringLiteral("quantità non intera: %1 pezzi dell'articolo %2 non "
                                                  "fanno cartoni interi (imballo %3)")
                                       .arg(vb::numberText(l.colli))
                                       .arg(articolo)
                                       .arg(vb::numberText(l.imballo))
                                 : QStringLiteral("quantità non intera: l'articolo %1 non ha imballo, "
                                                  "i pezzi non fanno cartoni")
                                       .arg(articolo))
                : QStringLiteral("quantità non intera: la riga dell'articolo %1 farebbe %2")
                      .arg(articolo)
                      .arg(vb::numberText(l.quantita));
        const std::vector<int> righe = toccati.righeDi.value(i);
        for (const int riga : righe) {
            e.scartate.push_back({riga, motivo});
            // A row set back went nowhere: nothing of it is named as converted.
            std::erase_if(e.inAltraUnita, [riga](const Scartata &n) { return n.riga == riga; });
        }
        e.scritte -= int(righe.size());
        ordine.ripristina(i);
    }
    std::stable_sort(e.scartate.begin(), e.scartate.end(),
                     [](const Scartata &a, const Scartata &b) { return a.riga < b.riga; });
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
        if (p.nome_cliente && !e.cliente.isEmpty()) {
            // The client layout's order carries its customer, never the shop record.
            draft.header.dsccliente = vb::left(e.cliente, 35);
            draft.header.dscsede = e.indirizzo;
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

} // namespace passi

Esito importa(Database &db, const Politica &p, const Richiesta &req)
{
    Esito e;
    e.anno = req.testata.anno;
    const std::optional<passi::Libro> libro = passi::apri(req, e);
    if (!libro)
        return e;
    const workbook::Sheet *sheet = passi::foglio(*libro->book, p, req, e);
    if (!sheet)
        return e;
    // Every row is read and checked before anything is written.
    const std::vector<RigaLetta> righe = passi::leggiRighe(*sheet, p, req, e);
    const fogliimportati::Acquisizione impronta = passi::impronta(righe, e);
    try {
        if (passi::giaImportato(db, req, impronta, e))
            return e;
    } catch (const std::exception &ex) {
        return errore(e,
                      QStringLiteral("L'ordine non è stato scritto: %1").arg(QString::fromUtf8(ex.what())));
    }
    try {
        // The order, the totals of its header and the workbook's record commit together: a list
        // shows them at once, and a run cut short leaves none of them.
        Transaction tx(db);
        Righe ordine;
        if (!passi::scegliOrdine(db, req, ordine, e))
            return e;
        const passi::Toccati toccati = passi::componiRighe(db, *sheet, p, req, righe, ordine, e);
        // A line is judged on its sum: pieces make whole cartons only together.
        passi::scartaNonIntere(p, toccati, ordine, e);
        if (!passi::scrivi(db, p, req, impronta, righe, ordine, e))
            return e;
        tx.commit();
        e.stato = Esito::Stato::Scritto;
        return e;
    } catch (const std::exception &ex) {
        e.nonPresenti.clear();
        return errore(e,
                      QStringLiteral("L'ordine non è stato scritto: %1").arg(QString::fromUtf8(ex.what())));
    }
}

} // namespace fogli
