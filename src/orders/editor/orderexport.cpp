#include "orders/editor/orderexport.h"

#include "core/servers.h"
#include "core/session.h"
#include "orders/quantita.h"
#include "platform/files/fileops.h"
#include "platform/net/ftpsession.h"
#include "platform/vb/format.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orders {
namespace {

const QString titolo = QStringLiteral("tarvek");

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A field as the sheet takes it: numbers stay numbers, texts stay texts, Null leaves the cell empty.
void scrivi(workbook::Sheet &sheet, int row, int column, const QVariant &value)
{
    if (isNull(value))
        sheet.setEmpty(row, column);
    else if (vb::holdsNumber(value))
        sheet.setNumber(row, column, value.toDouble());
    else
        sheet.setText(row, column, value.toString());
}

// A failure of the sending's own steps carries their title; one of the workbook's making, none of
// its own (the program's).
void critico(Session &s, const QString &text, const QString &title = titolo)
{
    s.messages().inform(text, msg::Icon::Critical, title);
}

void nonFatto(Session &s, const QString &text)
{
    s.messages().inform(text, msg::Icon::Critical);
}

} // namespace

QString percorsoModello(const Session &session)
{
    return QStringLiteral("C:") + session.cartella_dati + QStringLiteral("origine.xls");
}

QString percorsoFoglioOrdine(const Session &session)
{
    return QStringLiteral("C:") + session.cartella_dati + QStringLiteral("ordine.xls");
}

void scriviRigheOrdine(workbook::Sheet &sheet, const std::vector<LineRow> &lines)
{
    int r = 0;
    for (const LineRow &line : lines) {
        ++r;
        QVariant pezzi = line.colli;
        if (line.um != QStringLiteral("PZ"))
            pezzi = isNull(line.imb) || isNull(line.colli)
                        ? QVariant()
                        : QVariant(line.imb.toDouble() * line.colli.toDouble());
        scrivi(sheet, r, 1, line.codiceEan);
        scrivi(sheet, r, 2, pezzi);
        scrivi(sheet, r, 3, line.colli);
        scrivi(sheet, r, 4, line.articoli);
        scrivi(sheet, r, 5, line.descrizione);
        scrivi(sheet, r, 6, line.um);
        scrivi(sheet, r, 7, line.imb);
        scrivi(sheet, r, 8, line.prezzo);
        scrivi(sheet, r, 9, line.iva);
    }
}

bool creaFoglioOrdine(Session &s, std::shared_ptr<Office> office)
{
    // No spreadsheet program is ended here: the workbook is written without one.
    // The whole order, not the page or the search the grid shows.
    const std::vector<LineRow> righe = readLines(s.dati, LineQuery::all(s.anno_ordine, s.numero_ordine));
    // The workbook reaches the distributor as the order file does: whole quantities only.
    QStringList conFrazione;
    for (const LineRow &l : righe)
        if (orders::conFrazione(l.colli.toDouble()))
            conFrazione << rigaConFrazione(l.anno, l.numero, l.bns, l.articoli.toInt(),
                                           l.descrizione.trimmed(), l.colli.toDouble());
    if (!conFrazione.isEmpty()) {
        nonFatto(s,
                 QStringLiteral("Queste righe hanno una quantità che non è un numero intero: il foglio "
                                "dell'ordine NON viene creato né inviato finché la riga non è corretta.\n") +
                     conFrazione.join(QLatin1Char('\n')));
        return false;
    }

    const QString modello = percorsoModello(s);
    const QString foglio = percorsoFoglioOrdine(s);
    const QString foglioLocale = s.local(foglio);
    // The sheet of an earlier export goes first; a folder in its place stops the export, named.
    if (QString motivo; !files::removeToReplace(foglioLocale, &motivo)) {
        nonFatto(s, files::notWritten(foglioLocale, motivo));
        return false;
    }
    if (!QFileInfo::exists(s.local(modello))) {
        s.messages().inform(QStringLiteral(" Attenzione ... File ") + modello + QStringLiteral(" non esiste"),
                            msg::Icon::Critical);
        return false;
    }

    QString errore;
    auto libro =
        workbook::Workbook::createFromTemplate(s.local(modello), foglioLocale, &errore, std::move(office));
    workbook::Sheet *sheet = libro ? libro->sheet(0) : nullptr;
    if (!sheet) {
        nonFatto(s, errore.isEmpty()
                        ? QStringLiteral("Il modello ") + modello + QStringLiteral(" non ha fogli")
                        : errore);
        return false;
    }
    scriviRigheOrdine(*sheet, righe);
    if (!libro->save(&errore)) {
        nonFatto(s, errore);
        return false;
    }
    return true;
}

bool inviaFoglioOrdine(Session &s)
{
    const QString foglioLocale = s.local(percorsoFoglioOrdine(s));
    QString errore;
    Message domanda;
    domanda.text = QStringLiteral("Sei sicuro di voler trasmettere l'ordine ?");
    domanda.buttons = msg::Buttons::YesNo;
    domanda.defaultButton = msg::Answer::Yes;
    domanda.title = titolo;
    if (s.messages().show(domanda) != msg::Answer::Yes)
        return false;
    if (!QFileInfo::exists(foglioLocale)) {
        critico(s, QStringLiteral("ATTENZIONE !!! File ordine non esiste ...."));
        return false;
    }

    QString cartella;
    net::FtpSession ftp;
    if (!servers::collega(s, servers::aggiornamenti(), ftp, &cartella, &errore)) {
        critico(s, QStringLiteral("ATTENZIONE !!! CONNESSIONE NON DISPONIBILE ....\n") + errore,
                QStringLiteral("Fendo"));
        return false;
    }
    // A folder that cannot be entered stops the sending: the file would land elsewhere.
    const QString nonRiuscito = QStringLiteral("ATTENZIONE !!! Invio file non riuscito ....");
    if (!ftp.changeFolder(cartella) || !ftp.put(foglioLocale, QStringLiteral("ordine.xls"))) {
        critico(s, nonRiuscito + QLatin1Char('\n') + ftp.lastError());
        return false;
    }
    ftp.disconnect();
    s.messages().inform(QStringLiteral("FILE INVIATO CON SUCCESSO"), msg::Icon::Information, titolo);
    return true;
}

bool exce(Session &session, std::shared_ptr<Office> office)
{
    return creaFoglioOrdine(session, std::move(office)) && inviaFoglioOrdine(session);
}

} // namespace orders
