#include "spreadsheets/foglioordinepassi.h"

#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"

#include <algorithm>

// Steps 7 and 8 of the workbook order import: each row's article looked up and added to its line
// by the merge rule of every road, or made a line of its own; a line that is no whole quantity set
// back. The order's lines as the run builds them.
namespace fogli::passi {

namespace {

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
        const ResetAtEnd letto(m_articolo);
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

} // namespace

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

} // namespace fogli::passi
