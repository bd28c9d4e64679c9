#include "spreadsheets/foglioordine.h"

#include "spreadsheets/foglioordinepassi.h"

#include "platform/db/database.h"
#include "platform/workbook/workbook.h"

#include <algorithm>

// The layouts of the order workbooks and the run of an import, step after step; the steps are in
// foglioordine_lettura.cpp (the sheet's rows), foglioordine_righe.cpp (the articles and the lines
// they join) and foglioordine_scrittura.cpp (the order asked for and its writing), the cell rules
// in foglioordine_celle.cpp.
namespace fogli {

using passi::RigaLetta;
using passi::Righe;

namespace {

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

QString Esito::resoconto() const
{
    QString text = QStringLiteral("Righe lette: %1\nRighe scritte: %2\nRighe scartate: %3")
                       .arg(lette)
                       .arg(scritte)
                       .arg(scartate.size());
    // One line for them all, however many: the refusals follow at once.
    if (senzaQuantita > 0)
        text += QStringLiteral("\nRighe senza quantità: %1").arg(senzaQuantita);
    if (gia > 0)
        text += QStringLiteral("\nRighe già in un ordine, non importate di nuovo: %1").arg(gia);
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

namespace passi {

Esito &errore(Esito &e, const QString &messaggio)
{
    e.stato = Esito::Stato::Errore;
    e.messaggio = messaggio;
    return e;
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
    // The rows the run writes: all of them, or those no order holds.
    std::optional<passi::SoloMancanti> solo;
    std::vector<RigaLetta> mancanti;
    // Where they go: the window's option, or where the clerk's answer to the question said.
    passi::Posto posto;
    try {
        posto = passi::postoDellOpzione(db, p, req, e.cliente);
        if (passi::giaImportato(db, *sheet, p, req, righe, impronta, e, solo, posto))
            return e;
        if (solo) {
            for (size_t i = 0; i < righe.size(); ++i)
                if (solo->righe[i])
                    mancanti.push_back(righe[i]);
            e.gia = int(righe.size() - mancanti.size());
        }
    } catch (const std::exception &ex) {
        return passi::errore(
            e, QStringLiteral("L'ordine non è stato scritto: %1").arg(QString::fromUtf8(ex.what())));
    }
    try {
        // The order, the totals of its header and the workbook's record commit together: a list
        // shows them at once, and a run cut short leaves none of them.
        Transaction tx(db);
        Righe ordine;
        if (!passi::scegliOrdine(db, posto, ordine, e))
            return e;
        const passi::Toccati toccati =
            passi::componiRighe(db, *sheet, p, req, solo ? mancanti : righe, ordine, e);
        // A line is judged on its sum: pieces make whole cartons only together.
        passi::scartaNonIntere(p, toccati, ordine, e);
        if (!passi::scrivi(db, p, req, impronta, righe, toccati, ordine, e))
            return e;
        tx.commit();
        e.stato = Esito::Stato::Scritto;
        return e;
    } catch (const std::exception &ex) {
        e.nonPresenti.clear();
        return passi::errore(
            e, QStringLiteral("L'ordine non è stato scritto: %1").arg(QString::fromUtf8(ex.what())));
    }
}

} // namespace fogli
