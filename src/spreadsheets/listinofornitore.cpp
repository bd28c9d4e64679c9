#include "spreadsheets/listinofornitore.h"

#include "database/articolowriter.h"
#include "database/barcodewriter.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"
#include "shop/cli01logic.h"

#include <cmath>
#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace fogli {

namespace {

const QString ivaNormale = QStringLiteral("10");

// One article row of the workbook, its carried fields already filled in.
struct RigaListino
{
    int riga = 0;
    qint32 codice = 0;
    QString barcode, descrizione, unita, iva, gruppo;
    std::optional<double> imballo;
    double prezzo = 0, consigliato = 0;
};

// What a row carries over to the next one.
struct Riportati
{
    QString descrizione, unita, iva = ivaNormale, gruppo;
    std::optional<double> imballo;
};

// The places of a price that are decimals though no comma is written: 1 to 5, else none.
int decimaliImpliciti(int decimali)
{
    return decimali >= 1 && decimali <= 5 ? decimali : 0;
}

// A price cell: a number's own value, a text read as an amount the Italian way ("2,50 €",
// "1.234,50"), with the list's implied decimals. Nothing for anything else ("abc", "2.50").
std::optional<double> prezzoDellaCella(const workbook::Cell &c, int decimali)
{
    if (c.kind == workbook::Cell::Kind::Number)
        return c.number / std::pow(10.0, decimaliImpliciti(decimali));
    if (c.kind != workbook::Cell::Kind::Text)
        return std::nullopt;
    const std::optional<Currency> importo = Currency::fromItalian(c.text, decimaliImpliciti(decimali));
    return importo ? std::optional<double>(importo->toDouble()) : std::nullopt;
}

// A row's cell of a field: none where the list gives the field no column, or the cell is empty. A cell
// whose value equals the empty text is empty: a formula's "" or an exporter's empty string leaves the
// field to the row above as a cell with nothing in it does; a text of blanks is a value.
std::optional<workbook::Cell> cellaDelCampo(const workbook::Sheet &sheet, const RichiestaListino &req, int r,
                                            int campo)
{
    if (!req.colonne[campo])
        return std::nullopt;
    workbook::Cell c = sheet.cell(r, *req.colonne[campo] + 1);
    if (c.equalsEmptyText())
        return std::nullopt;
    return c;
}

// The steps of leggiRiga: the fields a row carries over to the next ones (description, unit, VAT
// rate, pack, group), taken into the row; its barcode and article code; its prices. False with the
// reason when the row cannot be written (reason empty: a blank row).
void riportaCampi(const workbook::Sheet &sheet, const RichiestaListino &req, int r, Riportati &rip,
                  RigaListino *out)
{
    const auto cella = [&](int campo) { return cellaDelCampo(sheet, req, r, campo); };
    if (auto c = cella(CampoDescrizione))
        rip.descrizione = testo(*c);
    if (auto c = cella(CampoUnita))
        rip.unita = testo(*c);
    if (auto c = cella(CampoIva)) {
        // A cell shown as "22%" holds 0,22: its percent is the rate.
        const bool percento = sheet.percentage(r, *req.colonne[CampoIva] + 1);
        const double aliquota = numero(*c).value_or(0) * (percento ? 100 : 1);
        const QString iva = vb::format(aliquota, QStringLiteral("00")).left(2);
        rip.iva = vb::val(iva) == 0 ? ivaNormale : iva;
    }
    if (auto c = cella(CampoImballo))
        rip.imballo = numero(*c).value_or(0);
    if (auto c = cella(CampoGruppo))
        rip.gruppo = vb::left(testo(*c), 20);
    out->descrizione = vb::left(rip.descrizione, 100);
    out->unita = vb::left(vb::trim(rip.unita), 2);
    if (out->unita.isEmpty())
        out->unita = QStringLiteral("CT");
    out->iva = rip.iva;
    out->imballo = rip.imballo;
    out->gruppo = rip.gruppo;
}

bool codiciDellaRiga(const workbook::Sheet &sheet, const RichiestaListino &req, int r, bool vuota,
                     RigaListino *out, QString *motivo)
{
    const auto cella = [&](int campo) { return cellaDelCampo(sheet, req, r, campo); };
    const std::optional<workbook::Cell> ean = cella(CampoBarcode);
    if (!ean) {
        if (!vuota)
            *motivo = QStringLiteral("manca il codice a barre");
        return false;
    }
    const std::optional<QString> b = barcode(*ean);
    if (!b || *b == u"0000000000000") {
        *motivo = QStringLiteral("codice a barre non valido (\"%1\")").arg(testo(*ean));
        return false;
    }
    out->barcode = *b;
    const std::optional<workbook::Cell> codice = cella(CampoCodice);
    const std::optional<double> n =
        !codice ? std::nullopt
        : codice->kind == workbook::Cell::Kind::Number
            ? std::optional<double>(codice->number)
            : (vb::isNumeric(codice->text) ? std::optional<double>(vb::valComma(codice->text))
                                           : std::nullopt);
    if (!n || std::abs(*n) > 2147483647.0) {
        *motivo = codice ? QStringLiteral("codice articolo non valido (\"%1\")").arg(testo(*codice))
                         : QStringLiteral("manca il codice articolo");
        return false;
    }
    out->codice = vb::cLng(*n);
    return true;
}

bool prezziDellaRiga(const workbook::Sheet &sheet, const RichiestaListino &req, int r, RigaListino *out,
                     QString *motivo)
{
    const auto cella = [&](int campo) { return cellaDelCampo(sheet, req, r, campo); };
    // A price that is not read is never written as 0: the article would be sold at it.
    for (const auto &[campo, nome] :
         {std::pair{CampoPrezzo, "prezzo"}, std::pair{CampoPrezzoConsigliato, "prezzo consigliato"}}) {
        if (!req.colonne[campo])
            continue;
        const int colonna = *req.colonne[campo] + 1;
        const QString campoNome = QString::fromUtf8(nome);
        const std::optional<workbook::Cell> c = cella(campo);
        if (!c) {
            // A list may leave the recommended price out.
            if (campo == CampoPrezzoConsigliato)
                continue;
            *motivo =
                QStringLiteral("manca il prezzo nella cella %1").arg(workbook::cellReference(r, colonna));
            return false;
        }
        *motivo = formatoNonNumerico(sheet, r, colonna, campoNome);
        if (!motivo->isEmpty())
            return false;
        const std::optional<double> prezzo = prezzoDellaCella(*c, campo == CampoPrezzo ? req.decimali : 0);
        if (!prezzo) {
            *motivo = QStringLiteral("%1 non numerico nella cella %2 (\"%3\")")
                          .arg(campoNome, workbook::cellReference(r, colonna), testo(*c));
            return false;
        }
        if (campo == CampoPrezzoConsigliato) {
            out->consigliato = vb::toSingle(*prezzo);
            continue;
        }
        out->prezzo = *prezzo;
        if (out->prezzo <= 0) {
            *motivo = QStringLiteral("prezzo negativo o zero nella cella %1 (\"%2\")")
                          .arg(workbook::cellReference(r, colonna), testo(*c));
            return false;
        }
    }
    return true;
}

// Reads a row; false with the reason when it cannot be written (reason empty: a blank row).
bool leggiRiga(const workbook::Sheet &sheet, const RichiestaListino &req, int r, Riportati &rip,
               RigaListino *out, QString *motivo)
{
    bool vuota = true;
    for (int k = 1; k <= campiListino; ++k)
        if (cellaDelCampo(sheet, req, r, k))
            vuota = false;

    out->riga = r;
    riportaCampi(sheet, req, r, rip, out);
    return codiciDellaRiga(sheet, req, r, vuota, out, motivo) && prezziDellaRiga(sheet, req, r, out, motivo);
}

ValoriListino valori(const RigaListino &r)
{
    ValoriListino v;
    v[CampoBarcode] = r.barcode;
    v[CampoDescrizione] = r.descrizione;
    v[CampoUnita] = r.unita;
    v[CampoIva] = r.iva;
    v[CampoImballo] = r.imballo ? vb::numberText(*r.imballo) : QString();
    v[CampoPrezzo] = vb::numberText(r.prezzo);
    v[CampoCodice] = QString::number(r.codice);
    v[CampoGruppo] = r.gruppo;
    v[CampoPrezzoConsigliato] = vb::numberText(r.consigliato);
    return v;
}

// The columns of an article row the rows give, in the order of valoriArticolo().
const QStringList colonneArticolo = {
    QStringLiteral("ivart"),  QStringLiteral("imbart"), QStringLiteral("desart"), QStringLiteral("przart"),
    QStringLiteral("desgru"), QStringLiteral("umart"),  QStringLiteral("codrep"), QStringLiteral("przpub")};

QVariantList valoriArticolo(const RigaListino &r, std::optional<qint32> gruppo)
{
    return {qint64(vb::val(r.iva)),
            r.imballo ? QVariant(*r.imballo) : QVariant(),
            r.descrizione.isNull() ? QStringLiteral("") : r.descrizione,
            r.prezzo,
            r.gruppo.isEmpty() && !gruppo ? QVariant() : QVariant(r.gruppo),
            r.unita,
            gruppo ? QVariant(double(*gruppo)) : QVariant(),
            r.consigliato};
}

// A new article with the row's barcode as its main one; one already written by an earlier row of
// the sheet rewritten by the later.
catalogo::ArticoloWriter::Forma formaNuovo()
{
    return {
        colonneArticolo + QStringList{QStringLiteral("ea1art")},
        {{QStringLiteral("tipges"), QStringLiteral("'M'")}, {QStringLiteral("przoff"), QStringLiteral("0")}}};
}

catalogo::ArticoloWriter::Forma formaRiscritto()
{
    return {colonneArticolo,
            {{QStringLiteral("tipges"), QStringLiteral("'M'")},
             {QStringLiteral("tipart"), QStringLiteral("NULL")},
             {QStringLiteral("colli"), QStringLiteral("NULL")},
             {QStringLiteral("przoff"), QStringLiteral("0")}}};
}

} // namespace

std::optional<int> colonnaSalvata(const QVariant &posiz)
{
    if (posiz.isNull() || vb::trim(posiz.toString()).isEmpty())
        return std::nullopt;
    return vb::cLng(vb::val(posiz.toString()));
}

Mappatura leggiMappatura(Database &db)
{
    Mappatura m;
    const std::optional<QSqlRecord> r =
        db.first(QStringLiteral("SELECT * FROM clienti WHERE codcliente = 1"));
    if (!r)
        return m;
    m.negozio = true;
    m.nome = r->value(QStringLiteral("dsccliente")).toString();
    const QVariant dec = r->value(QStringLiteral("dec"));
    if (!dec.isNull())
        m.decimali = vb::cLng(vb::val(dec.toString()));
    for (int k = 1; k <= campiListino; ++k)
        m.colonne[k] = colonnaSalvata(r->value(QStringLiteral("posiz%1").arg(k)));
    return m;
}

void salvaMappatura(Database &db, const Colonne &colonne, int decimali)
{
    QVariantMap campi;
    for (int k = 1; k <= campiListino; ++k)
        campi.insert(QStringLiteral("posiz%1").arg(k),
                     colonne[k] && *colonne[k] >= 0 && *colonne[k] < colonneListino
                         ? QString::number(*colonne[k])
                         : QStringLiteral(""));
    campi.insert(QStringLiteral("dec"), decimali);
    shop::cliente::scrivi(db, 1, campi);
}

bool eliminaFornitore(Database &db)
{
    return db.remove(QStringLiteral("fornitori"), QStringLiteral("codice = 1")) > 0;
}

QString EsitoListino::resoconto() const
{
    QString text = QStringLiteral("Righe lette: %1\nRighe scritte: %2\nRighe scartate: %3\n"
                                  "Articoli: %4, codici a barre: %5, gruppi: %6")
                       .arg(lette)
                       .arg(scritte)
                       .arg(scartate.size())
                       .arg(articoli)
                       .arg(barcode)
                       .arg(gruppi);
    if (const QString nonLette = righeNonLette(ultima, oltre); !nonLette.isEmpty())
        text += u'\n' + nonLette;
    for (const Scartata &s : scartate)
        text += QStringLiteral("\nRiga %1: %2").arg(s.riga).arg(s.motivo);
    return text;
}

namespace {

// The request names what the import needs; the words of what it lacks, else empty.
QString richiestaIncompleta(const RichiestaListino &req)
{
    if (!req.colonne[CampoBarcode] || !req.colonne[CampoCodice])
        return QStringLiteral("Segnare le colonne del Codice Ean e del Codice Articolo.");
    if (req.percorso.isEmpty())
        return QStringLiteral("Selezionare il file da importare.");
    if (req.prima < 1)
        return QStringLiteral("La riga iniziale deve essere almeno 1.");
    return {};
}

// The sheet's rows of the range, read whole before the catalogue is touched; the rows refused go to
// `e`.
std::vector<RigaListino> righeDelFoglio(workbook::Sheet &sheet, const RichiestaListino &req, EsitoListino &e)
{
    std::vector<RigaListino> righe;
    Riportati riportati;
    // Styled empty rows after the data are no rows read.
    const int ultima = std::min(req.ultima, sheet.lastValueRow());
    e.ultima = req.ultima;
    e.oltre = ultimaOltre(sheet, req.ultima);
    for (int r = req.prima; r <= ultima; ++r) {
        ++e.lette;
        RigaListino riga;
        QString motivo;
        if (leggiRiga(sheet, req, r, riportati, &riga, &motivo))
            righe.push_back(std::move(riga));
        else if (!motivo.isEmpty())
            e.scartate.push_back({r, motivo});
    }
    return righe;
}

// The clerk's yes before the catalogue goes; the rows past the range are told in the question: their
// articles will be missing.
bool confermata(const RichiestaListino &req, const std::vector<RigaListino> &righe, const EsitoListino &e)
{
    const QString nonLette = righeNonLette(e.ultima, e.oltre);
    const QString domanda =
        QStringLiteral("Attenzione: l'importazione cancella TUTTI gli articoli, i codici a barre e i gruppi "
                       "merceologici dell'archivio e li sostituisce con %1 del file %2.\n%3"
                       "Continuare ?")
            .arg(righe.size() == 1 ? QStringLiteral("la riga")
                                   : QStringLiteral("le %1 righe").arg(righe.size()),
                 req.mostrato, nonLette.isEmpty() ? QString() : nonLette + u'\n');
    return req.conferma && req.conferma(domanda);
}

// The catalogue replaced by the rows, in one transaction; throws, writing nothing, on failure.
void sostituisciCatalogo(Database &db, const RichiestaListino &req, const std::vector<RigaListino> &righe,
                         EsitoListino &e)
{
    Transaction tx(db);
    catalogo::ArticoloWriter scrittore(db, formaNuovo(), formaRiscritto());
    scrittore.togliTutti();
    db.exec(QStringLiteral("DELETE FROM codean"));
    db.exec(QStringLiteral("DELETE FROM gruppi"));
    catalogo::BarcodeWriter ean(db);
    Statement gruppo(db, QStringLiteral("INSERT INTO gruppi (codice, descrizione) VALUES (?, ?)"));
    QSet<qint32> articoli;
    QSet<QString> barcode;
    QHash<QString, qint32> gruppi; // description -> number, as the table is read by description
    std::optional<qint32> numeroGruppo;
    for (const RigaListino &r : righe) {
        if (!r.gruppo.isEmpty()) {
            auto it = gruppi.constFind(r.gruppo.toLower());
            if (it != gruppi.cend()) {
                numeroGruppo = *it;
            } else {
                numeroGruppo = qint32(gruppi.size() + 1);
                gruppi.insert(r.gruppo.toLower(), *numeroGruppo);
                gruppo.reset();
                gruppo.bind(0, qint64(*numeroGruppo));
                gruppo.bind(1, r.gruppo);
                gruppo.run();
            }
        }
        QVariantList articolo = valoriArticolo(r, numeroGruppo);
        if (articoli.contains(r.codice)) {
            scrittore.riscrivi(r.codice, articolo);
        } else {
            articolo << r.barcode;
            scrittore.aggiungi(r.codice, articolo);
            articoli.insert(r.codice);
        }
        if (!barcode.contains(r.barcode)) {
            barcode.insert(r.barcode);
            ean.aggiungi(r.barcode, r.codice);
        }
        ++e.scritte;
        if (req.mostra)
            req.mostra(r.riga - req.prima + 1, valori(r));
    }
    tx.commit();
    e.articoli = int(articoli.size());
    e.barcode = int(barcode.size());
    e.gruppi = int(gruppi.size());
    e.stato = EsitoListino::Stato::Scritto;
}

} // namespace

EsitoListino importaListino(Database &db, const RichiestaListino &req)
{
    EsitoListino e;
    if (const QString manca = richiestaIncompleta(req); !manca.isEmpty()) {
        e.messaggio = manca;
        return e;
    }
    QString error;
    const std::unique_ptr<workbook::Workbook> book =
        workbook::Workbook::open(req.percorso, &error, req.office);
    workbook::Sheet *sheet = book ? book->sheet(0) : nullptr;
    if (!sheet) {
        e.messaggio = nonLeggibile(req.mostrato, req.percorso, book ? QStringLiteral("non ha fogli") : error);
        return e;
    }
    const std::vector<RigaListino> righe = righeDelFoglio(*sheet, req, e);
    if (righe.empty()) {
        e.messaggio =
            QStringLiteral("Il file %1 non ha righe da importare: l'archivio articoli non è cambiato.\n")
                .arg(req.mostrato) +
            e.resoconto();
        return e;
    }
    if (!confermata(req, righe, e)) {
        e.stato = EsitoListino::Stato::Annullato;
        return e;
    }
    try {
        sostituisciCatalogo(db, req, righe, e);
    } catch (const std::exception &ex) {
        e = EsitoListino{};
        e.messaggio =
            QStringLiteral("L'archivio articoli non è cambiato: %1").arg(QString::fromUtf8(ex.what()));
    }
    return e;
}

} // namespace fogli
