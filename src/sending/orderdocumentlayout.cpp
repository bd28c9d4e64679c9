/*
 * Lays out the order document and writes it as a PDF. scriviPdf runs the same Layout twice: on a
 * Printer over PageCounter to learn the number of pages, then on the PDF printer with that number
 * for the footers. A run prints a header and then the lines, as a department or a goods-type
 * document, and breaks pages by the printer's cursor, so the order of the drawing calls matters.
 * The PDF is written beside its target and takes its place only when whole.
 */
#include "sending/orderdocumentlayout.h"

#include "core/session.h"
#include "platform/files/fileops.h"
#include "platform/print/fittext.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "sending/pageheader.h"

#include <algorithm>
#include <optional>
#include <QFile>

namespace sending::documento {

namespace {

const QColor colour5(5, 0, 0);
// The right end of the header's band: texts that would run off the page stop there.
constexpr double rightEdge = 510;

// A number printed as an item of its own: a blank for the sign and a blank behind.
QString item(int n)
{
    return vb::str(n) + u' ';
}

// Pages: one layout engine that a counting pass and the printing pass share, so that the footers'
// "Pagina n di m" tell the real pages.
class PageCounter : public PrintBackend
{
public:
    // The size comes from the real printer: with another, the counting pass could break pages
    // elsewhere and give a wrong total.
    explicit PageCounter(QSizeF page) : m_page(page) {}
    QSizeF pageTwips(PageOrientation) const override { return m_page; }
    double dotTwips() const override { return 1; }
    bool beginPage(PageOrientation, bool, QString *) override { return true; }
    void output(const PrintOp &) override {}
    bool finishDocument(QString *) override { return true; }
    void abortDocument() override {}

private:
    QSizeF m_page;
};

// One Layout serves one run. It has its own copy of the header data because the goods type in it
// changes while printing, and the second pass must start from the first type again; the input is
// held by reference and must outlive it.
class Layout
{
public:
    // vat and grand: the VAT and the grand total of the printed lines.
    Layout(Printer &p, DocumentKind kind, HeaderData header, const DocumentInput &in, int pageTotal,
           Currency vat, Currency grand)
        : p(p), kind(kind), h(std::move(header)), in(in), pageTotal(pageTotal), vat(vat), grand(grand)
    {}

    void run(const QList<DocLine> &lines)
    {
        p.setScale(0, 0, documentWidth, documentHeight);
        header();
        if (kind == DocumentKind::Department)
            department(lines);
        else
            goodsType(lines);
    }

private:
    // pagina counts headers, not pages: pageFullBreak opens pages without one, so the footers take
    // p.page() instead.
    void header() { testap(p, kind, h, ++pagina); }

    void at(double x, double y)
    {
        p.setCurrentX(x);
        p.setCurrentY(y);
    }

    void printFitted(double x, double y, double right, const QString &t, bool newLine)
    {
        printWithin(p, x, y, right, t, newLine, 4);
    }

    void newPageWithHeader()
    {
        p.newPage();
        header();
    }

    // Date, customer and "Pagina  n di m" at y, in the font in force.
    void footerTexts(double y)
    {
        at(30, y);
        p.printInline(in.dataw);
        p.setFontItalic(true);
        p.setFontSize(13);
        at(100, y);
        p.printInline(QStringLiteral("Cliente : ") + vb::fixed(h.nome_cliente, 35));
        p.setFontItalic(false);
        p.setFontSize(8);
        at(400, y);
        p.printInline(QStringLiteral("Pagina  ") + item(p.page()) + QStringLiteral(" di ") + item(pageTotal));
    }

    void fixedFooter()
    {
        p.line(0, 640, 680, 640);
        footerTexts(645);
    }

    // --- Department document ----------------------------------------------------------------

    void closeDepartment()
    {
        const QString total = QStringLiteral(" TOTALI REPARTO :  Colli = ") + vb::format(deptQty, QString()) +
                              QStringLiteral("        Importo ") +
                              deptAmount.format(QStringLiteral("###,##0.00"));
        // The total and its rule stay on the page.
        if (p.currentY() + 12 + p.textHeight(total) > pageFull)
            newPageWithHeader();
        // Read after the possible page break. From 300, the total goes at 305 and the dashes at
        // 312, and lastTotalY keeps 305 for the document's totals.
        const double y0 = p.currentY();
        printFitted(300, y0 + 5, rightEdge, total, true);
        lastTotalY = y0 + 5;
        deptQty = 0;
        deptAmount = {};
        at(300, y0 + 12);
        p.print(QString(63, u'-'));
    }

    void department(const QList<DocLine> &lines)
    {
        // Lines must come grouped by codgru, or a department is headed and totalled more than
        // once. Starting from 0, a first line of group 5 prints its heading with nothing to close;
        // a null group never differs and stays under the heading in force.
        QVariant saved = 0;
        for (const DocLine &l : lines) {
            // Only a total closed after the last line may place the document's totals, so an
            // earlier one is forgotten.
            lastTotalY.reset();
            if (differs(l.codgru, saved.toString())) {
                if (deptQty != 0)
                    closeDepartment();
                saved = l.codgru;
                p.setFontBold(true);
                const double y1 = p.currentY();
                at(30, y1 + 10);
                p.print(QStringLiteral("****** REPARTO : ") + l.codgru.toString() + QStringLiteral("  ") +
                        l.desgru + QStringLiteral(" **********************"));
                p.setFontBold(false);
                p.setCurrentY(y1 + 15);
            }
            // Added after the group check, so that the line counts in its own department; righe is
            // the amount with VAT.
            deptAmount += l.righe;
            deptQty += l.quantitaValore;
            if (differs(l.tipart, h.tipo_merce)) {
                if (p.currentY() < pageFull)
                    fixedFooter();
                // Set before the new page, because header() passes h on to testap.
                h.tipo_merce = l.tipart.toString();
                newPageWithHeader();
            }
            const double y = p.currentY() + 7;
            p.setFontName(QStringLiteral("tahoma"));
            p.setFontBold(false);
            p.setFontSize(8);
            const auto text = [&](double x, const QString &t) {
                at(x, y);
                p.printInline(t);
            };
            text(10, l.codice);
            printFitted(40, y, 95, l.ean, false);
            printWithin(p, 95, y, 258, l.descrizione, false);
            p.line(10, y + 10, 370, y + 10, Printer::Shape::Line, colour5);
            text(260, l.quantita);
            text(290, l.unita);
            p.line(340, y + 10, 420, y + 10, Printer::Shape::Line, colour5);
            text(330, l.prezzoIvato);
            text(370, l.imballo);
            text(400, l.pezzi);
            text(450, l.importo);
            text(490, l.iva);
            p.setFontSize(7);
            // A long note ends at the page's right edge, above the next line's rule.
            printWithin(p, 220, y + 10, rightEdge, l.note, false, 5);
            p.setFontSize(10);
            p.line(420, y + 10, 500, y + 10, Printer::Shape::Line, colour5);
            if (p.currentY() >= pageFull)
                newPageWithHeader();
        }
        // The last line may itself have closed the department before it, and that total is not the
        // one to follow.
        lastTotalY.reset();
        if (deptQty != 0)
            closeDepartment();
        // grand includes the VAT: with 122.00 and a VAT of 22.00, the taxable amount shows as
        // 100.00.
        const QString totals = QStringLiteral("IMPONIBILE  = ") +
                               (grand - vat).format(QStringLiteral("###,##0.00")) +
                               QStringLiteral(" IMPOSTA  = ") + vat.format(QStringLiteral("###,##0.00")) +
                               QStringLiteral(" TOTALE  = ") + grand.format(QStringLiteral("###,##0.00")) +
                               QStringLiteral(" TOTALE COLLI = ") + u' ' + in.totcolliw;
        // Measured from the department total, not from the dashes below it: a total at 305 puts
        // this line at 320.
        double y = lastTotalY.value_or(p.currentY()) + 15;
        // The totals and the two note lines stay on the page.
        if (y + 20 + p.textHeight(totals) > pageFull) {
            newPageWithHeader();
            y = p.currentY() + 15;
        }
        at(10, y);
        p.print(totals);
        at(80, y + 10);
        p.print(in.rigaw);
        at(80, y + 20);
        p.print(in.riga2w);
    }

    // --- Goods-type document ----------------------------------------------------------------

    void pageFullBreak()
    {
        // Ends a full page with a footer right below the last line and opens the next with column
        // titles alone, without testap's header. The caller must take its position from the cursor
        // again afterwards.
        const double y = p.currentY() + 3;
        p.line(0, y, 680, y);
        footerTexts(y + 5);
        p.newPage();
        // Filled first, or the fill would cover part of the outline.
        p.line(10, 10, 510, 30, Printer::Shape::FilledBox, QColor(0xE9, 0xE9, 0xE9));
        p.line(10, 10, 510, 30, Printer::Shape::Box);
        p.setFontSize(10);
        p.setFontBold(true);
        at(70, 13);
        p.print(QStringLiteral("Descrizione"));
        at(400, 13);
        p.print(QStringLiteral("Quantità"));
        at(450, 13);
        p.print(QStringLiteral("Tipo"));
        // The lower edge of the title box: goodsType adds 10, so its next text starts at 40.
        p.setCurrentY(30);
    }

    void goodsType(const QList<DocLine> &lines)
    {
        double pos = p.currentY();
        for (const DocLine &l : lines) {
            // Each change of type opens a page, so lines of one type must come together; a null
            // type is no change.
            if (differs(l.tipart, h.tipo_merce)) {
                if (p.currentY() < pageFull)
                    fixedFooter();
                h.tipo_merce = l.tipart.toString();
                newPageWithHeader();
                pos = p.currentY();
            }
            pos += 10;
            p.setFontName(QStringLiteral("tahoma"));
            p.setFontBold(true);
            p.setFontSize(10);
            // Tested on the page's type, not the line's, so a line without a type follows the page
            // it is on.
            if (h.tipo_merce == QStringLiteral("O"))
                printWithin(p, 10, pos, 38, l.codice, false);
            printWithin(p, 40, pos, 395, l.descrizione, false);
            const double rule = pos + 10;
            p.line(10, rule, 370, rule, Printer::Shape::Line, colour5);
            at(400, pos);
            p.printInline(l.quantita);
            p.line(390, rule, 440, rule, Printer::Shape::Line, colour5);
            at(450, pos);
            p.printInline(l.unita);
            p.setFontSize(7);
            printWithin(p, 220, pos + 10, rightEdge, l.note, false, 5);
            p.setFontSize(10);
            p.line(450, rule, 470, rule, Printer::Shape::Line, colour5);
            pos = p.currentY();
            if (pos >= pageFull) {
                pageFullBreak();
                pos = p.currentY();
            }
        }
        const QString totals = QStringLiteral("TOTALE IMPONIBILE ORDINE(Normale) = €  ") + in.totordw + u' ' +
                               QStringLiteral("TOTALE COLLI = ") + u' ' + in.totcolliw;
        // The totals, the note lines and the footer stay on the page.
        if (pos + 30 + p.textHeight(totals) > pageFull) {
            // pageFullBreak places its footer by the cursor. The 30 in the check is three steps of
            // 10: from 500, totals at 510, notes at 520 and 530.
            p.setCurrentY(pos);
            pageFullBreak();
            pos = p.currentY();
        }
        pos += 10;
        at(10, pos);
        p.print(totals);
        pos += 10;
        at(80, pos);
        p.print(in.rigaw);
        pos += 10;
        at(80, pos);
        p.print(in.riga2w);
        if (p.currentY() < pageFull)
            fixedFooter();
    }

    Printer &p;
    DocumentKind kind;
    HeaderData h;
    const DocumentInput &in;
    int pageTotal;
    Currency vat, grand;
    int pagina = 0;
    double deptQty = 0;
    Currency deptAmount;
    std::optional<double> lastTotalY;
};

// A PDF is whole when its end holds the trailer's end mark: a write cut by a full disk loses it.
bool wholePdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 8)
        return false;
    // The last 1024 bytes are enough for the mark: a file of 5000 is read from 3976, one of 300
    // from 0, as a position cannot be negative.
    f.seek(std::max<qint64>(0, f.size() - 1024));
    return f.readAll().contains("%%EOF");
}

} // namespace

// A null differs from nothing, so a missing group or type never starts a new section; for the same
// reason, !differs does not mean equal.
bool differs(const QVariant &v, const QString &value)
{
    return !v.isNull() && v.toString() != value;
}

// Returns the cause of a failure, or an empty text once r.localFile is in place. r.pages comes
// from the counting pass, whatever becomes of the PDF.
QString scriviPdf(Session &s, DocumentKind kind, const HeaderData &h, const DocumentInput &stampato,
                  const QList<DocLine> &lines, Currency vat, Currency grand, DocumentResult &r,
                  const StatusSink &status)
{
    const QString passing = r.localFile + QStringLiteral(".part");
    std::unique_ptr<Printer> printer = s.printing().create(Printer::pdfDeviceName, passing);
    Printer counter(Printer::pdfDeviceName,
                    std::make_unique<PageCounter>(QSizeF(printer->scaleWidth(), printer->scaleHeight())));
    Layout(counter, kind, h, stampato, 0, vat, grand).run(lines);
    r.pages = counter.page();
    counter.killDoc();

    Layout(*printer, kind, h, stampato, r.pages, vat, grand).run(lines);
    status(QStringLiteral("ho stampato gli articoli  "));
    const bool ended = printer->endDoc();
    // Read before reset() destroys the printer, which in turn must go before its file is checked
    // and moved.
    const QString printerError = printer->errorString();
    status(QStringLiteral("La stampa è stata terminata.Sto chiudendo il pdf, Attendere prego ..."));
    printer.reset();
    // A failure that gives no text leaves cause empty, and wholePdf then decides.
    QString cause = ended ? QString() : printerError;
    if (cause.isEmpty() && !wholePdf(passing))
        cause = QStringLiteral("il file scritto è incompleto (disco pieno?)");
    if (cause.isEmpty())
        files::replaceWith(passing, r.localFile, &cause);
    if (!cause.isEmpty())
        QFile::remove(passing);
    return cause;
}

} // namespace sending::documento
