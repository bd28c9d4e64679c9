/*
 * Turns the supplier documents of a folder, text files with fixed columns, into one of three
 * forms: plain copies, spreadsheets or a single merged file. The three public conversions share
 * the same selection by file name and the same line reader, which makes one character of each
 * column. They delete a source only after the output holding its lines has been written, so a run
 * that fails can be repeated.
 */
#include "download/documenti.h"

#include "platform/files/codepage.h"
#include "platform/files/fileops.h"
#include "platform/files/rootmap.h"
#include "platform/files/textfile.h"
#include "platform/vb/vb.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <limits>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace download {

namespace {

QString numeroDocumento(const QString &fileName)
{
    return fileName.left(7);
}

// Writes the lines into a file that replaces the target only once it is whole on the disk;
// false with the file and the cause. Written in the code page as every reader reads it back: a
// line decoded from UTF-8 may hold letters whose bytes would read as UTF-8 again ("Ã¨").
bool scriviRighe(const QString &path, const QStringList &righe, QString *error)
{
    files::WholeFile file;
    bool ok = file.open(path);
    // The first failed write ends the loop and skips the commit, so the target keeps its former
    // content.
    for (qsizetype i = 0; ok && i < righe.size(); ++i)
        ok = file.write(textfile::toCp1252AsRead(righe.at(i)) + "\r\n");
    if (ok && file.commit())
        return true;
    *error = file.failure();
    return false;
}

// The whole number a code field starts with, read digit by digit (blanks skipped, as the
// runtime's Val does): nine columns always fit, and an exponent or a sign is no code.
qint64 codiceNumerico(const QString &campo)
{
    qint64 valore = 0;
    for (const QChar c : campo) {
        if (c == u' ' || c == u'\t')
            continue;
        // Stops at the first character that is no digit: "12 3E4" gives 123, and "-5" gives 0. The
        // limit is tested before multiplying, so that valore * 10 + 9 cannot overflow.
        if (c < u'0' || c > u'9' || valore > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        valore = valore * 10 + (c.unicode() - u'0');
    }
    return valore;
}

// A character outside the basic plane as the code page writes it: one '?', so that every column
// of a document line is one character of the copy and of the sheet (a UTF-8 document may hold one).
QString unCarattereUnaColonna(const QString &riga)
{
    QString out;
    out.reserve(riga.size());
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const QChar c = riga.at(i);
        // Skips the second half of a pair, so the two units become one '?'. Half a pair standing
        // alone becomes a '?' as well.
        if (c.isHighSurrogate() && i + 1 < riga.size() && riga.at(i + 1).isLowSurrogate())
            ++i;
        out += c.isSurrogate() ? QChar(u'?') : c;
    }
    return out;
}

// The lines of a document; a line holding both encodings at once is named in the outcome.
QStringList righeDocumento(const QString &sorgente, DocumentiOutcome &out, bool &ok)
{
    // An empty list can also mean an empty document, so callers must look at ok to recognise a
    // file that did not open. Mixed encodings only add a warning; the lines are still returned.
    TextFileReader in;
    ok = in.open(sorgente);
    QStringList righe;
    QString riga;
    while (ok && in.readLine(riga))
        righe << unCarattereUnaColonna(riga);
    if (const std::vector<int> &both = in.bothEncodings(); !both.empty()) {
        QStringList numeri;
        for (const int n : both)
            numeri << QString::number(n);
        out.avvisi << QStringLiteral(
                          "Il documento %1 ha le due codifiche, UTF-8 e Windows-1252, nella stessa "
                          "riga (%2 %3): controllarne le descrizioni.")
                          .arg(QDir::toNativeSeparators(sorgente),
                               both.size() == 1 ? QStringLiteral("riga") : QStringLiteral("righe"),
                               numeri.join(QStringLiteral(", ")));
    }
    return righe;
}

} // namespace

// Six is a minimum width: 1234 gives "001234", while a seven-digit code stays at seven and matches
// no document name.
QString codice6(qint64 codice)
{
    return QStringLiteral("%1").arg(codice, 6, 10, QLatin1Char('0'));
}

bool nomeDocumento(const QString &fileName, const QString &code6)
{
    // The 21 characters are seven digits of document number, four that are not checked, six digits
    // of customer code and ".txt". An empty code6 accepts the documents of every customer.
    if (fileName.size() != 21 || !fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return false;
    const QString codice = fileName.mid(11, 6);
    return vb::soloCifre(fileName.left(7)) && vb::soloCifre(codice) && (code6.isEmpty() || codice == code6);
}

QStringList documenti(const QString &folder, const QString &code6)
{
    QStringList nomi;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        if (nomeDocumento(name, code6))
            nomi << name;
    }
    // The order matters beyond looks: unisciDocumenti appends the lines in this sequence.
    std::sort(nomi.begin(), nomi.end(), RootMap::nameLess);
    QStringList out;
    for (const QString &n : nomi)
        out << QDir(folder).filePath(n);
    return out;
}

DocumentiOutcome copieDocumenti(const QString &folder, const QString &code6)
{
    DocumentiOutcome out;
    for (const QString &sorgente : documenti(folder, code6)) {
        const QString nome = QFileInfo(sorgente).fileName();
        // The copy's name has only 11 characters, so nomeDocumento does not pick it up as a source
        // on the next run.
        const QString copia = QDir(folder).filePath(numeroDocumento(nome) + QStringLiteral(".txt"));
        bool ok = false;
        QStringList righe = righeDocumento(sorgente, out, ok);
        if (!ok) {
            // Documents already handled stay converted and their sources are gone; a new run takes
            // up the ones that remain.
            out.error = sorgente;
            return out;
        }
        for (QString &r : righe)
            r = vb::fixed(r, larghezzaDocumento);
        if (!scriviRighe(copia, righe, &out.error))
            return out;
        out.scritti << copia;
        // Adds one when the source was removed. A source that cannot be deleted is not an error,
        // but it is converted again next time.
        out.eliminati += QFile::remove(sorgente);
    }
    out.done = true;
    return out;
}

RigaFoglio rigaFoglio(const QString &riga)
{
    // The line is brought to full width first, because the fields below are cut by position and a
    // short line would lose its last ones.
    const QString r = vb::fixed(riga, larghezzaDocumento);
    RigaFoglio out;
    const QString ean = r.mid(9, 13);
    // For example "12345678" becomes "0000012345678". A code that is not numeric keeps its blanks,
    // since the untrimmed field is used.
    const QString eanPulito = ean.trimmed();
    // A numeric code gets its leading zeros back; anything else stands as it is.
    out.codice = vb::soloCifre(eanPulito) ? eanPulito.rightJustified(13, u'0') : ean;
    out.codiceFornitore = codiceNumerico(r.mid(74, 9));
    out.descrizione = r.mid(22, 25);
    // The decimals are implied: a quantity of "000001250" is 12.5 and a price of "00000012345" is
    // 1.2345. The amount is their product, 15.43125, and is not rounded.
    out.quantita = vb::val(r.mid(47, 9)) / 100;
    out.prezzo = vb::roundHalfEven(vb::val(r.mid(57, 11)) / 10000, 4);
    out.iva = r.mid(69, 2);
    out.importo = out.prezzo * out.quantita;
    return out;
}

// Works in phases over all the documents: read the workbooks, fill them in memory, save them
// together, delete the sources. Unlike copieDocumenti, a failure while reading or filling leaves
// every source in place and no sheet saved by this run.
DocumentiOutcome fogliDocumenti(const QString &folder, const QString &code6, std::shared_ptr<Office> office)
{
    DocumentiOutcome out;
    if (!office)
        office = std::make_shared<Office>();
    // The position in this list is the column number less one, and the loop that fills the rows
    // uses the numbers directly, so both must change together.
    static const QStringList intestazioni = {QStringLiteral("Cod."),
                                             QStringLiteral("Cod.prod.forn."),
                                             QStringLiteral("Descrizione"),
                                             QStringLiteral("Q.tà"),
                                             QStringLiteral("Q.tà disponibile (ad oggi)"),
                                             QStringLiteral("Prezzo netto"),
                                             QStringLiteral("U.m."),
                                             QStringLiteral("Sconti"),
                                             QStringLiteral("Iva"),
                                             QStringLiteral("Mag."),
                                             QStringLiteral("Importo")};
    const QString modello = QStringLiteral(":/data/templates/origine.xls");
    const QStringList sorgenti = documenti(folder, code6);
    auto foglioDi = [&folder](const QString &sorgente) {
        return QDir(folder).filePath(QFileInfo(sorgente).fileName().section(u'.', 0, 0) +
                                     QStringLiteral(".xls"));
    };
    // Every workbook read below, the sheets already there and the template, in one start.
    QStringList daLeggere{modello};
    for (const QString &sorgente : sorgenti)
        if (QFileInfo::exists(foglioDi(sorgente)))
            daLeggere << foglioDi(sorgente);
    // With no documents the office program is not asked to read even the template.
    if (!sorgenti.isEmpty() && !office->readAhead(daLeggere, &out.error))
        return out;
    std::vector<std::unique_ptr<workbook::Workbook>> libri;
    for (const QString &sorgente : sorgenti) {
        const QString foglio = foglioDi(sorgente);
        bool ok = false;
        const QStringList linee = righeDocumento(sorgente, out, ok);
        if (!ok) {
            out.error = sorgente;
            return out;
        }
        QString errore;
        auto libro = QFileInfo::exists(foglio)
                         ? workbook::Workbook::open(foglio, &errore, office)
                         : workbook::Workbook::createFromTemplate(modello, foglio, &errore, office);
        // One test covers both a workbook that did not open and one without a first sheet; when no
        // reason was given, the path of the sheet stands in for it.
        workbook::Sheet *sheet = libro ? libro->sheet(0) : nullptr;
        if (!sheet) {
            out.error = errore.isEmpty() ? foglio : errore;
            return out;
        }
        for (int c = 0; c < intestazioni.size(); ++c)
            sheet->setText(1, c + 1, intestazioni.at(c));
        int row = 1;
        for (const QString &linea : linee) {
            // The row number advances only for lines that are kept, so blank lines leave no gaps
            // in the sheet.
            if (linea.trimmed().isEmpty())
                continue;
            const RigaFoglio r = rigaFoglio(linea);
            ++row;
            sheet->setText(row, 1, r.codice);
            sheet->setNumber(row, 2, static_cast<double>(r.codiceFornitore));
            sheet->setText(row, 3, r.descrizione);
            sheet->setNumber(row, 4, r.quantita);
            // Both quantity columns receive the document's quantity; the line has no separate
            // figure for what is available.
            sheet->setNumber(row, 5, r.quantita);
            sheet->setNumber(row, 6, r.prezzo);
            sheet->setText(row, 7, QStringLiteral("PZ"));
            sheet->setNumber(row, 8, 0);
            sheet->setText(row, 9, r.iva);
            sheet->setNumber(row, 10, 0);
            sheet->setNumber(row, 11, r.importo);
        }
        // The workbooks must stay alive until saveAll, which receives plain pointers to them.
        libri.push_back(std::move(libro));
    }
    // Saved together: one LibreOffice start for every sheet.
    std::vector<workbook::Workbook *> daSalvare;
    for (const auto &libro : libri)
        daSalvare.push_back(libro.get());
    if (!workbook::Workbook::saveAll(daSalvare, &out.error))
        return out;
    // Reached only after the whole batch was saved; deleting earlier could lose documents whose
    // sheet was never written.
    for (const QString &sorgente : sorgenti) {
        out.scritti << foglioDi(sorgente);
        out.eliminati += QFile::remove(sorgente);
    }
    out.done = true;
    return out;
}

DocumentiOutcome unisciDocumenti(const QString &folder)
{
    DocumentiOutcome out;
    QStringList uniti;
    QStringList righe;
    for (const QString &sorgente : documenti(folder)) {
        const QString nome = QFileInfo(sorgente).fileName();
        // Documents whose number does not start with 0 are neither merged nor deleted.
        if (!nome.startsWith(u'0'))
            continue;
        bool ok = false;
        const QStringList linee = righeDocumento(sorgente, out, ok);
        if (!ok) {
            out.error = sorgente;
            return out;
        }
        // Adds the document number and the customer code without its leading zeros: number 0000123
        // and code 001234 give "00001231234". The code varies in length, so it stands last, after
        // the parts of fixed width.
        const QString coda = numeroDocumento(nome) + QString::number(nome.mid(11, 6).toLongLong());
        for (const QString &l : linee)
            righe << vb::fixed(l, larghezzaDocumento) + coda;
        uniti << sorgente;
    }
    const QString fatture = QDir(folder).filePath(QStringLiteral("fatture.txt"));
    // The merged file is replaced, not extended, and is written even when no document was found,
    // in which case it is empty.
    if (!scriviRighe(fatture, righe, &out.error))
        return out;
    out.scritti << fatture;
    // The sources go only now, because until the merged file is complete they are the only copy of
    // their lines.
    for (const QString &s : uniti)
        out.eliminati += QFile::remove(s);
    out.done = true;
    return out;
}

} // namespace download
