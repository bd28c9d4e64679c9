#include "spreadsheets/foglioordinepassi.h"

#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"

#include <algorithm>

// Steps 1 to 4 of the workbook order import: the workbook opened, its sheet, its rows read and
// checked, and the rows as the record of the workbook keeps them.
namespace fogli::passi {

namespace {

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

} // namespace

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

} // namespace fogli::passi
