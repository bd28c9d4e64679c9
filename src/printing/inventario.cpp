/*
 * Prints one month's inventory as fixed-width text and returns the row count with the grand total.
 * leggiAzienda and leggiPeriodo give the shop data and the checked month that stampaInventario
 * takes. That function writes the first page's heading itself, then loops over the query: each
 * record is added to the totals, laid out by rigaInventario and reported to the table page.
 * Headings on later pages come from the callbacks given to that page object.
 */
#include "printing/inventario.h"

#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"
#include "platform/print/printer.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "printing/tablepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

namespace printing {

namespace {

// Right-aligns, but a text too long loses its end, not its start: "123456" in width 5 gives
// "12345".
QString rset(const QString &text, int width)
{
    return text.size() >= width ? text.left(width) : text.rightJustified(width);
}

QString lset(const QString &text, int width)
{
    return vb::fixed(text, width);
}

// A null becomes empty text, which the callers pad, so the columns after it keep their place.
QString comeSta(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return vb::numberText(v.toDouble());
}

// The titles are spaced by hand to match the widths in rigaInventario; change the two together.
const QString colonne = QStringLiteral("Codice           Descrizione               Codice Ean      Imb.  "
                                       "U.M.   Colli     Pezzi      Prezzo      "
                                       "Importo    Iva  ");

} // namespace

RecordAzienda leggiAzienda(const QString &fileLocale)
{
    // Record 1 is all that is read of the file: its start is enough to decide how it reads, by
    // the one rule of every text file (a mark in front is none of its fields).
    constexpr qint64 letti = 64 * 1024;
    QByteArray bytes;
    QFile f;
    if (QFileInfo::exists(fileLocale) && files::openToRead(f, fileLocale))
        bytes = f.read(letti);
    // With a missing or unreadable file the bytes stay empty, next finds no line, and the record
    // becomes all blanks.
    textfile::TextLines righe(bytes);
    textfile::TextLines::Line prima;
    const QString record = vb::fixed(righe.next(prima) ? prima.text() : QString(), 114);
    // The three fields take the first 73 of the 114 characters: 3 at 0, 35 at 3 and 35 at 38.
    return {record.mid(0, 3), record.mid(3, 35), record.mid(38, 35)};
}

std::optional<Periodo> leggiPeriodo(const QString &anno, const QString &mese, QString *messaggio)
{
    // The flags are needed besides the ranges, since toInt gives 0 for text that is no whole
    // number. The message pointer is written without a null test, so callers must pass one.
    bool okA = false, okM = false;
    const int a = vb::trim(anno).toInt(&okA);
    const int m = vb::trim(mese).toInt(&okM);
    if (!okA || a < 1 || a > 9999) {
        *messaggio = QStringLiteral("Attenzione ... l'anno \"%1\" non è corretto").arg(anno);
        return std::nullopt;
    }
    if (!okM || m < 1 || m > 12) {
        *messaggio = QStringLiteral("Attenzione ... il mese \"%1\" non è corretto (da 1 a 12)").arg(mese);
        return std::nullopt;
    }
    return Periodo{a, m};
}

// The field widths and the blanks between them add up to the 118 characters. Only Ean is
// left-aligned; a short description gets its blanks in front.
QString rigaInventario(const QSqlRecord &r)
{
    const auto num = [&](const char *field, const char *mask) {
        return vb::format(r.value(QString::fromLatin1(field)).toDouble(), QString::fromLatin1(mask));
    };
    return rset(comeSta(r.value(QStringLiteral("Articolo"))), 5) + QLatin1Char(' ') +
           rset(comeSta(r.value(QStringLiteral("Descrizione"))), 30) + QString(7, QLatin1Char(' ')) +
           lset(comeSta(r.value(QStringLiteral("Ean"))), 13) + QStringLiteral("  ") +
           rset(comeSta(r.value(QStringLiteral("Imballo"))), 3) + QStringLiteral("   ") +
           rset(comeSta(r.value(QStringLiteral("UnitaM"))), 3) + QLatin1Char(' ') +
           rset(num("Quantita", "###,###,###"), 9) + QLatin1Char(' ') + rset(num("Pezzi", "###,###,###"), 9) +
           QStringLiteral("  ") +
           rset(Currency::fromDouble(r.value(QStringLiteral("Prezzo")).toDouble())
                    .format(QStringLiteral("###,##0.000")),
                9) +
           QStringLiteral("   ") +
           rset(Currency::fromDouble(r.value(QStringLiteral("totrig")).toDouble())
                    .format(QStringLiteral("#,###,##0.00")),
                11) +
           QStringLiteral("   ") + rset(comeSta(r.value(QStringLiteral("Iva"))), 3);
}

EsitoInventario stampaInventario(Printer &p, Database &db, const RecordAzienda &azienda, Periodo periodo)
{
    EsitoInventario esito;
    const QString mese = QString::number(periodo.mese);
    const QString anno = QString::number(periodo.anno);
    // Reads the page number when called, so the same lambda serves the first page and the later
    // ones.
    const auto intestazioneRiga = [&] {
        return QStringLiteral("                Inventario     mese  ") + mese + QStringLiteral("  Anno  ") +
               anno + QStringLiteral("                  Pag. ") + QString::number(p.page());
    };
    // Both callbacks capture pagina while it is still being built, so they may run only once its
    // constructor is done.
    PaginaTabella pagina(
        p, {0, 0, 65, 0},
        [&] {
            p.print(intestazioneRiga());
            p.print(colonne);
            pagina.filetto();
            p.print();
        },
        [&] {
            p.print();
            pagina.filetto();
        });

    // The first page has a title and the shop's data, which the repeated heading leaves out.
    p.setFontName(QStringLiteral("courier new"));
    p.setFontBold(true);
    p.setFontItalic(true);
    p.setFontSize(16);
    p.print(QString(18, QLatin1Char(' ')) + QStringLiteral("***   STAMPA INVENTARIO   ***"));
    p.setFontSize(12);
    p.print(QStringLiteral("Cliente:") + azienda.codice + QLatin1Char(' ') + azienda.nome + QLatin1Char(' ') +
            azienda.indirizzo);
    p.print(QString(7, QLatin1Char(' ')));
    p.print(intestazioneRiga());
    p.setFontItalic(false);
    p.setFontSize(8);
    pagina.filetto();
    p.print();
    p.print(colonne);
    pagina.filetto();
    p.setFontBold(false);
    p.print();

    // The alias must stay: rigaInventario looks the field up by the name Pezzi.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT Articolo, Quantita, Ean, Descrizione, UnitaM, Imballo, Prezzo, Iva, totrig, "
            "Colli AS Pezzi, Anno, Mese FROM inventario WHERE anno = ? AND mese = ? ORDER BY Descrizione"),
        {periodo.anno, periodo.mese});
    double colli = 0;
    Currency imponibile, imposta;
    while (q.next()) {
        const QSqlRecord r = q.record();
        const Currency importo = Currency::fromDouble(r.value(QStringLiteral("totrig")).toDouble());
        // The rate is stored as a percentage: "22" gives 0.22, so a row of 100.00 adds 22.00 to
        // the tax.
        const double aliquota = vb::roundHalfEven(vb::val(comeSta(r.value(QStringLiteral("Iva")))) / 100, 4);
        colli += r.value(QStringLiteral("Quantita")).toDouble();
        imponibile += importo;
        imposta += importo * aliquota;
        p.setFontName(QStringLiteral("courier new"));
        p.setFontSize(8);
        p.print(rigaInventario(r));
        ++esito.righe;
        pagina.rigaFatta();
    }
    pagina.filetto();
    // Only the final sum is rounded to cents, not each row's tax: 10.00 and 2.2055 give 12.2055,
    // so 12.21.
    const Currency generale = (imponibile + imposta).roundTo(2);
    p.print();
    p.setFontSize(10);
    p.setFontBold(true);
    p.print(QStringLiteral("   Totale Colli = ") +
            lset(vb::format(colli, QStringLiteral("###,###,###")), 11));
    // The caller gets the very text printed below, so a message showing it agrees with the paper.
    esito.totaleGenerale = vb::numberText(generale.toDouble());
    p.print(QStringLiteral("   Totale Imponibile = ") + imponibile.format(QStringLiteral("#,###,##0.00")) +
            QStringLiteral("   Totale Iva = ") + imposta.format(QStringLiteral("#,###,##0.00")) +
            QStringLiteral("   Totale generale = ") + esito.totaleGenerale);
    return esito;
}

} // namespace printing
