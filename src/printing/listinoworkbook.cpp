/*
 * Builds the catalogue workbook from one sorted, joined query that is read a single time. A change
 * of group code opens a group heading row, and each usable barcode gets an article row below it.
 * One row counter serves the headings, the helper that fills cells and the count returned at the
 * end, so it must move on before the cells of a new row are written.
 */
#include "printing/listinoworkbook.h"

#include "platform/db/database.h"
#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"

#include <QFileInfo>

namespace printing {

EsitoEsporta esportaListino(Database &dati, const QString &modello, const QString &cartella,
                            const QString &modelloMostrato, const QString &cartellaMostrata,
                            std::shared_ptr<Office> office)
{
    EsitoEsporta esito;
    if (!QFileInfo::exists(modello)) {
        esito.messaggio =
            QStringLiteral(" Attenzione ... File ") + modelloMostrato + QStringLiteral(" non esiste");
        return esito;
    }
    QString error;
    auto book = workbook::Workbook::createFromTemplate(modello, cartella, &error, std::move(office));
    workbook::Sheet *sheet = book ? book->sheet(0) : nullptr;
    if (!sheet) {
        esito.messaggio = QStringLiteral("Attenzione ... il file ") + cartellaMostrata +
                          QStringLiteral(" non è stato creato: ") + error;
        return esito;
    }
    int row = 1;
    sheet->setText(row, 1, QStringLiteral("CODICE EAN"));
    sheet->setText(row, 3, QStringLiteral("Descrizione art.PRODOTTI"));
    sheet->setText(row, 4, QStringLiteral("IVA%"));
    sheet->setText(row, 5, QStringLiteral("PzXCt"));
    sheet->setText(row, 7, QStringLiteral("Prezzo"));

    // Writes into the current row, since row is captured by reference. A null value leaves the
    // cell as the template has it, instead of putting a 0 there.
    const auto put = [&](int column, const QVariant &v) {
        if (v.isNull())
            return;
        if (v.typeId() == QMetaType::QString)
            sheet->setText(row, column, v.toString());
        else
            sheet->setNumber(row, column, v.toDouble());
    };
    // One pass over the articles with their barcodes, in group and description order.
    QSqlQuery q = dati.exec(
        QStringLiteral("SELECT a.codart, a.codgru, a.desgru, a.desart, a.ivart, a.imbart, a.przart, c.eanare "
                       "FROM articolo a LEFT JOIN codean c ON c.codare = a.codart "
                       "ORDER BY a.codgru, a.desart, a.codart, c.eanare"));
    // The flag, not the -1, marks the first article, so any code can come first. Group 0 equals
    // the starting value and gets no heading when it leads the list.
    qint64 articoloPrima = -1;
    double gruppoPrima = 0;
    bool primoArticolo = true;
    while (q.next()) {
        const qint64 codart = q.value(0).toLongLong();
        // The join repeats an article once per barcode, so the group is compared just on the
        // article's first row.
        if (primoArticolo || codart != articoloPrima) {
            const double gruppo = q.value(1).toDouble();
            if (gruppo != gruppoPrima) {
                ++row;
                sheet->setText(row, 3, QStringLiteral("Categoria Merceologica:"));
                put(4, q.value(1));
                put(6, q.value(2));
            }
            gruppoPrima = gruppo;
            articoloPrima = codart;
            primoArticolo = false;
        }
        // An article without barcodes arrives here with a null and gets no row, though the heading
        // of its group may already be written.
        const QString ean = vb::trim(q.value(7).toString());
        if (!vb::isNumeric(ean) || vb::val(ean) == 0)
            continue;
        ++row;
        // As text, with the leading zeros a barcode needs.
        sheet->setText(row, 1, ean.rightJustified(13, QLatin1Char('0')));
        put(3, q.value(3));
        put(4, q.value(4));
        put(5, q.value(5));
        put(7, q.value(6));
    }
    if (!book->save(&error) || !QFileInfo::exists(cartella)) {
        esito.messaggio = QStringLiteral("Attenzione ... il file ") + cartellaMostrata +
                          QStringLiteral(" non è stato salvato: ") + error;
        return esito;
    }
    esito.ok = true;
    // row is the last row used: the titles, 2 groups and 5 barcodes give 8.
    esito.righe = row;
    esito.messaggio = QStringLiteral("Elaborazione terminata. Creato il file ") + cartellaMostrata;
    return esito;
}

} // namespace printing
