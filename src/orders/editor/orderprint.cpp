/*
 * Prints order lines as fixed-width text and adds up their totals while it prints. stampaOrdine
 * picks the device, creates the printer and hands stampa2 the header values and the price-change
 * lookup, both taken from the session. stampa2 then writes the page header, the rows with a break
 * after each full page, and the totals, and closes the document. The totals come from the rows
 * passed in, not from the database. Success or failure is read from the printer's error text
 * afterwards.
 */
#include "orders/editor/orderprint.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "orders/orderstore.h"
#include "platform/print/printer.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QApplication>

namespace orders {

namespace {

const QString fontName = QStringLiteral("courier new");
const QString titoloStampa = QStringLiteral("                    ***   STAMPA ORDINE   ***");
const QString intestazioneColonne = QStringLiteral(
    "Codice           Descrizione               Codice Ean      Imb.  U.M.   Colli    Pezzi      "
    "Prezzo      Importo    Iva  ");

// Right-aligned in width; a longer text keeps its leftmost characters.
QString aDestra(const QString &text, int width)
{
    return text.size() >= width ? text.left(width) : text.rightJustified(width, QLatin1Char(' '));
}

QString aSinistra(const QString &text, int width)
{
    return vb::fixed(text, width);
}

QString maschera(const QVariant &value, const QString &mask)
{
    return value.isNull() ? QString() : vb::format(value.toDouble(), mask);
}

QString importo(const QVariant &value, const QString &mask)
{
    return value.isNull() ? QString() : Currency::fromDouble(value.toDouble()).format(mask);
}

// The notice window prt01 is on screen while the print runs and is unloaded when it ends.
class AvvisoStampa
{
public:
    explicit AvvisoStampa(WindowRegistry &windows) : m_windows(windows)
    {
        // Lets the notice paint before the print occupies the thread; clicks and keys are held
        // back so that they cannot start anything in between.
        if (m_windows.show(nomeAvviso))
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Unloading in the destructor removes the notice even when the print leaves by an exception.
    ~AvvisoStampa() { m_windows.unload(nomeAvviso); }
    // A copy would unload the notice a second time, while the print may still be running.
    AvvisoStampa(const AvvisoStampa &) = delete;
    AvvisoStampa &operator=(const AvvisoStampa &) = delete;

private:
    static inline const QString nomeAvviso = QStringLiteral("prt01");
    WindowRegistry &m_windows;
};

void regola(Printer &p)
{
    const double y = p.currentY() + 1;
    p.line(0, y, 16000, y, Printer::Shape::Line, QColor(Qt::black));
}

void intestazione(Printer &p, const IntestazioneStampa &h, bool primaPagina)
{
    p.setFontName(fontName);
    p.setFontSize(16);
    p.setFontBold(false);
    p.print(titoloStampa);
    p.setFontSize(12);
    // The customer code appears on the first page only. Both names go in through a single arg()
    // call, so a "%2" inside a customer name stays as text and is not replaced by the site.
    if (primaPagina)
        p.print(QStringLiteral("Cliente:--%1--%2 %3").arg(h.codiceCliente).arg(h.nomeCliente, h.nomeSede));
    else
        p.print(QStringLiteral("Cliente:  %1  %2").arg(h.nomeCliente, h.nomeSede));
    p.print(QStringLiteral("       "));
    p.setFontSize(10);
    p.print(QStringLiteral("        Ordine numero %1 Anno %2 del %3        Richiesta il %4         Pag. %5")
                .arg(h.numero)
                .arg(h.anno)
                .arg(h.dataStampa, h.oggi.toString(QStringLiteral("dd/MM/yyyy")))
                .arg(p.page()));
    regola(p);
    p.print();
    p.setFontSize(8);
    p.setFontBold(true);
    p.print(intestazioneColonne);
    regola(p);
    p.print();
    p.setFontBold(false);
}

} // namespace

// The first match wins: with "Alfa" and "Beta" installed, "BETA" gives 1. An empty list gives 0 as
// well, so the caller must not assume that the position exists.
qint32 indice_stampante(const QStringList &installed, const QString &name)
{
    const QString wanted = name.toUpper();
    for (qsizetype i = 0; i < installed.size(); ++i) {
        if (installed.at(i).toUpper() == wanted)
            return qint32(i);
    }
    return 0;
}

MarcaVariazione marcaVariazione(std::optional<double> perc)
{
    // No known change, no difference and a fall all leave the row plain; a rise of 12.4 gives bold
    // and "12".
    if (!perc || *perc <= 0)
        return {};
    return {true, vb::format(*perc, QStringLiteral("###"))};
}

QString rigaStampa(const LineRow &r, const QString &mark)
{
    // The widths and gaps have to stay in line with intestazioneColonne: 9 + 1 + 30 + 3 characters
    // come before the barcode, which puts it at offset 43, where its heading starts. Overlong
    // values are cut, so they do not push the next column along.
    return aDestra(testoCampo(r.articoli), 9) + QLatin1Char(' ') + aSinistra(r.descrizione, 30) +
           QStringLiteral("   ") + aSinistra(r.codiceEan, 13) + QStringLiteral("  ") +
           aDestra(testoCampo(r.imb), 3) + QStringLiteral("   ") + aDestra(r.um, 3) + QLatin1Char(' ') +
           aDestra(maschera(r.colli, QStringLiteral("###,###,###")), 9) + QLatin1Char(' ') +
           aDestra(maschera(r.pezzi, QStringLiteral("###,###,###")), 9) + QStringLiteral("  ") +
           aDestra(importo(r.prezzo, QStringLiteral("###,##0.0000")), 9) + QStringLiteral("  ") + mark +
           QLatin1Char(' ') + aDestra(importo(r.totale, QStringLiteral("#,###,##0.00")), 11) +
           QStringLiteral("  ") + aDestra(testoCampo(r.iva), 3);
}

void stampa2(Printer &p, const IntestazioneStampa &h, const std::vector<LineRow> &rows,
             const VariazionePrezzo &variazione, std::optional<qint64> righeOrdine)
{
    intestazione(p, h, true);

    double colli = 0;
    Currency imponibile;
    Currency ivaPerCento; // sum of total x VAT rate: divided by 100 once, at the end
    int righe = 0;
    for (const LineRow &r : rows) {
        ++righe;
        // A blank article code skips the lookup, as its numeric value would be 0 and ask for an
        // article 0.
        const QString codice = aDestra(testoCampo(r.articoli), 9);
        MarcaVariazione mark;
        if (variazione && !codice.trimmed().isEmpty())
            mark = marcaVariazione(variazione(qint32(vb::val(codice))));

        // A null quantity or total counts as 0 in the sums, although its column prints blank.
        colli += r.colli.toDouble();
        const Currency totale = Currency::fromDouble(r.totale.toDouble());
        imponibile += totale;
        ivaPerCento += totale * vb::val(testoCampo(r.iva));

        // Set again for each row, since the row before may have been bold.
        p.setFontName(fontName);
        p.setFontSize(8);
        p.setFontBold(mark.grassetto);
        p.print(rigaStampa(r, mark.testo));
        // The count restarts on each page, and the break comes right after the last row that fits.
        // With exactly 65 rows the totals therefore go on a second page, under a header of their
        // own.
        if (righe == righePerFoglio) {
            regola(p);
            p.newPage();
            p.print();
            intestazione(p, h, false);
            righe = 0;
        }
    }

    regola(p);
    const QString testoImponibile = imponibile.format(QStringLiteral("#,###,###.00"));
    // Rows of 100,00 at 22 and 50,00 at 10 have added up to 2200 + 500 = 2700, which gives a VAT
    // of 27,00.
    const Currency iva = ivaPerCento * 0.01;
    const QString testoIva = iva.format(QStringLiteral("#,###,##0.00"));
    const QString testoColli = aSinistra(vb::format(colli, QStringLiteral("###,###,###")), 11);
    // The grand total goes through its two-decimal text and back, as a currency amount.
    const Currency generale =
        Currency::fromDouble(vb::unformat((imponibile + iva).format(QStringLiteral("#,###,##0.00"))));

    p.setFontBold(false);
    p.print();
    p.setFontSize(10);
    p.setFontBold(true);
    p.print(QStringLiteral("   Totale Colli = ") + testoColli);
    p.print(QStringLiteral("   Totale Imponibile = ") + testoImponibile + QStringLiteral("   Totale Iva = ") +
            testoIva + QStringLiteral("   Totale generale = ") + generale.format(QString()));
    // The totals cover the rows printed: a part of the order says so.
    if (righeOrdine && qint64(rows.size()) < *righeOrdine)
        p.print(QStringLiteral("   Righe stampate: %1 di %2").arg(rows.size()).arg(*righeOrdine));
    p.endDoc();
}

IntestazioneStampa intestazioneDa(Session &s)
{
    IntestazioneStampa h;
    h.codiceCliente = s.codice_cliente;
    h.nomeCliente = s.nome_cliente;
    h.nomeSede = s.nome_sede;
    h.anno = s.anno_ordine;
    h.numero = s.numero_ordine;
    h.dataStampa = vb::fixed(s.data_stampa, 10);
    h.oggi = s.today();
    return h;
}

VariazionePrezzo variazioniDa(Session &s)
{
    // The returned function keeps this pointer, so it must not be called after the session's
    // database is gone.
    Database *db = &s.dati;
    return [db](qint32 codart) -> std::optional<double> {
        // An article without a row and one with a null perc both count as having no known change.
        const auto row = db->seek(QStringLiteral("variazioni"), QStringLiteral("primary"), {codart});
        if (!row || row->value(QStringLiteral("perc")).isNull())
            return std::nullopt;
        return row->value(QStringLiteral("perc")).toDouble();
    };
}

// The rows must belong to the session's current order: the page header, the line count and the PDF
// name use the session's year and number, not those in the rows.
void stampaOrdine(Session &s, PrinterFactory &factory, const QString &stampanteScelta,
                  const std::vector<LineRow> &rows, bool apri)
{
    // The lines of the whole order, beside the rows the print holds.
    const qint64 righeOrdine = orders::numeroRighe(s.dati, s.anno_ordine, s.numero_ordine);
    const QStringList installed = s.printers().names();
    const qint32 i = indice_stampante(installed, stampanteScelta);
    // With no printer installed, position 0 is out of range and the chosen name itself goes to the
    // factory.
    const QString device = installed.value(i, stampanteScelta);
    // On the PDF printer the order goes to a file of its own in the data folder.
    const QString pdf =
        Printer::isPdfDevice(device)
            ? pdfoutput::nuovoFile(s, QStringLiteral("Ordine_%1_%2").arg(s.anno_ordine).arg(s.numero_ordine))
            : QString();
    std::unique_ptr<Printer> printer = factory.create(device, pdf);
    // Leaves before the notice is shown when the factory makes no printer.
    if (!printer)
        return;

    {
        // This scope ends before the outcome is reported, so the notice is gone by the time a
        // message comes up.
        AvvisoStampa avviso(s.windows());
        stampa2(*printer, intestazioneDa(s), rows, variazioniDa(s), righeOrdine);
    }
    // An error is looked at first, so a PDF whose print failed is not delivered.
    if (!printer->errorString().isEmpty())
        s.messages().inform(QStringLiteral("Stampa non riuscita: ") + printer->errorString(),
                            msg::Icon::Critical);
    else if (!pdf.isEmpty())
        pdfoutput::consegna(s, pdf, apri);
}

} // namespace orders
