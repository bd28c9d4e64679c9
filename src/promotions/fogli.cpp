/*
 * Fills one of two promotion workbooks from a template and opens it for the user. The export makes
 * sure the template is in the data folder, writes the lines into a temporary workbook beside the
 * final one, and swaps it in only after a successful save. The cell layouts know nothing of files,
 * and the paths are program paths that the session turns into local ones before use. Failures are
 * shown to the user, and those of copying the template or writing the workbook are also logged.
 */
#include "promotions/fogli.h"

#include "core/session.h"
#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"
#include "platform/process/processservice.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace promozioni {

namespace {

QString nomeModello(Foglio f)
{
    return f == Foglio::Gr ? QStringLiteral("origine.xlsx") : QStringLiteral("origine.xls");
}

// Surrounding blanks are ignored, but the text must otherwise match exactly, capitals and full
// stops included.
bool td(const RigaPromozione &r)
{
    return r.stato.toString().trimmed() == QLatin1String("T.D.");
}

void scriviGr(workbook::Sheet &sh, const std::vector<RigaPromozione> &righe)
{
    const char *titoli[] = {"CODICE EAN", "PRODOTTI", "IMPONIB.", "IVA%", "IMP.+IVA", "AL PUBB"};
    for (int c = 0; c < 6; ++c)
        sh.setText(1, c + 1, QString::fromLatin1(titoli[c]));
    int row = 1;
    for (const RigaPromozione &r : righe) {
        ++row;
        sh.setText(row, 1, r.ean.toString());
        sh.setText(row, 2, r.descArt.toString());
        const double costo = r.costo.toDouble();
        // A "T.D." line shows that text in both cost columns, so no cost appears for it; its VAT
        // and promotion price are still written.
        if (td(r)) {
            sh.setText(row, 3, QStringLiteral("T.D."));
            sh.setText(row, 5, QStringLiteral("T.D."));
        } else {
            sh.setNumber(row, 3, costo);
            // A cost of 10 with VAT "22" gives 10 + 10 * 22 / 100 = 12.2, not rounded here.
            sh.setNumber(row, 5, costo + costo * vb::val(r.iva.toString()) / 100.0);
        }
        // The price goes in as text with two decimals, unlike the costs, which stay numbers.
        sh.setText(row, 6, vb::format(r.przpro.toDouble(), QStringLiteral("##0.00")));
        sh.setText(row, 4, r.iva.toString());
    }
}

void scriviConfronto(workbook::Sheet &sh, const std::vector<RigaPromozione> &righe)
{
    // Title in row 1, headings in row 2, lines from row 3. Column 2 gets nothing but the title, so
    // below it the template's cells stay as they are.
    sh.setText(1, 2, QStringLiteral("PROMOZIONE SETTIMANALE"));
    sh.setText(2, 1, QStringLiteral("CODICE EAN"));
    sh.setText(2, 3, QStringLiteral("Descizione Articoli"));
    sh.setText(2, 4, QStringLiteral("Prezzo"));
    sh.setText(2, 5, QStringLiteral("Note"));
    int row = 2;
    for (const RigaPromozione &r : righe) {
        ++row;
        // Kept as text, as the apostrophe did: the number without its leading zeros.
        sh.setText(row, 1, QString::number(qint64(vb::val(r.ean.toString()))));
        sh.setText(row, 3, r.descArt.toString());
        // The cost is written even for a "T.D." line; here the status appears beside it under
        // "Note".
        sh.setNumber(row, 4, r.costo.toDouble());
        sh.setText(row, 5, r.stato.toString());
    }
}

} // namespace

QString percorsoModello(const Session &s, Foglio foglio)
{
    return QStringLiteral("C:") + s.cartella_dati + nomeModello(foglio);
}

QString percorsoFoglio(const Session &s, Foglio foglio, qint32 numero)
{
    // arg() works on the file name alone, so a "%1" in the folder would be left untouched. Number
    // 12 gives "GR NR. 12.xlsx" or "Promozione Nr. 12.xls".
    return QStringLiteral("C:") + s.cartella_dati +
           (foglio == Foglio::Gr ? QStringLiteral("GR NR. %1.xlsx") : QStringLiteral("Promozione Nr. %1.xls"))
               .arg(numero);
}

void scriviFoglio(workbook::Sheet &sheet, Foglio foglio, const std::vector<RigaPromozione> &righe)
{
    if (foglio == Foglio::Gr)
        scriviGr(sheet, righe);
    else
        scriviConfronto(sheet, righe);
}

bool esportaFoglio(Session &s, Foglio foglio, qint32 numero, const std::vector<RigaPromozione> &righe,
                   const QString &modelliSpediti, std::shared_ptr<Office> office)
{
    const QString modello = percorsoModello(s, foglio);
    const QString modelloLocale = s.local(modello);
    // A template already in the data folder is never overwritten, so changes made to it there are
    // kept.
    if (!QFileInfo::exists(modelloLocale) && !modelliSpediti.isEmpty()) {
        const QString spedito = modelliSpediti + u'/' + nomeModello(foglio);
        if (QFileInfo::exists(spedito)) {
            // A template that cannot be copied in is told with its cause, not as missing.
            QFile copia(spedito);
            // QFile::copy does not create folders, so the path is made first; if that fails the
            // copy is not tried.
            if (!QDir().mkpath(QFileInfo(modelloLocale).absolutePath()) || !copia.copy(modelloLocale)) {
                const QString mostrato = QDir::toNativeSeparators(modelloLocale);
                appendErrorLog(s.dati.logFile(), mostrato, copia.errorString());
                s.messages().inform(QStringLiteral("Impossibile copiare il modello nel file ") + mostrato +
                                        QStringLiteral(": ") + files::cannotWriteReason(modelloLocale) + u'.',
                                    msg::Icon::Critical);
                return false;
            }
            // A file copied out of Qt resources is read-only; this lets its owner change or
            // replace it.
            QFile::setPermissions(modelloLocale,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    // Reached too when no shipped template was given or found.
    if (!QFileInfo::exists(modelloLocale)) {
        s.messages().inform(QStringLiteral(" Attenzione ... File ") +
                                QDir::toNativeSeparators(modelloLocale) + QStringLiteral(" non esiste"),
                            msg::Icon::Critical);
        return false;
    }

    // Written beside the workbook and put in its place only once saved.
    const QString foglioLocale = s.local(percorsoFoglio(s, foglio, numero));
    const QFileInfo info(foglioLocale);
    // In the same folder and with the same extension as the final workbook: "~nuovo.GR NR.
    // 12.xlsx".
    const QString nuovo = info.dir().filePath(QStringLiteral("~nuovo.") + info.fileName());
    QString errore;
    bool ok = false;
    {
        // libro lives only inside this block, so it is gone before the temporary file is removed
        // below; Windows can refuse to delete a file that is still open.
        auto libro = workbook::Workbook::createFromTemplate(modelloLocale, nuovo, &errore, std::move(office));
        workbook::Sheet *sheet = libro ? libro->sheet(0) : nullptr;
        if (libro && !sheet)
            errore = QStringLiteral("Il modello ") + modello + QStringLiteral(" non ha fogli");
        if (sheet) {
            scriviFoglio(*sheet, foglio, righe);
            // The earlier workbook is replaced only if the save succeeded; either failure leaves
            // ok false and passes its cause through errore.
            ok = libro->save(&errore) && files::replaceWith(nuovo, foglioLocale, &errore);
        }
    }
    // Clears what a failed run leaves behind; when the file is already gone the call does nothing.
    QFile::remove(nuovo);
    // Messages name the files where the user finds them, with the cause in plain words; the
    // library's own words go to the error log, pointed to only when it could be written.
    const QString mostrato = QDir::toNativeSeparators(foglioLocale);
    if (!ok) {
        const QString log = s.dati.logFile();
        const bool registrato = appendErrorLog(log, mostrato, errore);
        s.messages().inform(
            QStringLiteral("Impossibile scrivere il file ") + mostrato + QStringLiteral(": ") +
                files::cannotWriteReason(foglioLocale) + u'.' +
                (registrato ? QStringLiteral(" I dettagli sono in ") + QDir::toNativeSeparators(log) + u'.'
                            : QString()),
            msg::Icon::Critical);
        return false;
    }
    // Serves both as the callback given to openDocument and for a failure it returns at once.
    // mostrato is captured by copy, but s by reference, so the session must outlive any later
    // call.
    const auto nonAperto = [&s, mostrato](const QString &causa) {
        s.messages().inform(QStringLiteral("Foglio salvato in ") + mostrato +
                                QStringLiteral(", ma non si può aprire: ") + causa,
                            msg::Icon::Exclamation);
    };
    // Failing to open the workbook does not change the result: it is already saved, so the
    // function still returns true.
    if (!s.processes().openDocument(foglioLocale, &errore, nonAperto))
        nonAperto(errore);
    return true;
}

} // namespace promozioni
