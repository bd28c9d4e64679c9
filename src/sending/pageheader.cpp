/*
 * Draws the top of a page of the two order documents at fixed positions in their user scale.
 * testap takes the sender's lines from firmBlock, then prints firm, customer, the "Ordine" box,
 * the order line and the band of headings, top to bottom. The document kind picks the firm, the
 * table of headings, and whether a goods title or a page number appears. Font and position are
 * state of the Printer, so each step relies on what the one before it set, and the caller inherits
 * the last settings.
 */
#include "sending/pageheader.h"

#include "platform/print/fittext.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

namespace sending {

namespace {

const QColor grey(0xE9, 0xE9, 0xE9);

// The three lines are printed at y 0, 20 and 30, so an empty one leaves its gap and the others do
// not move.
struct FirmBlock
{
    QString name, street, town;
};

// The distributor's firm (department header) and the two firms of the goods-type header.
FirmBlock firmBlock(DocumentKind kind, const QString &distributore)
{
    // The department header has one sender, so this returns before the distributor is looked at.
    if (kind == DocumentKind::Department)
        return {vb::fixed(QStringLiteral("CEDI ALIMENTARI SPA"), 21),
                vb::fixed(QStringLiteral("VIA DELL'INDUSTRIA, 12"), 23),
                vb::fixed(QStringLiteral("10156 TORINO (TO)"), 25)};
    // Only the first six characters are compared, and case counts: a longer name with this
    // beginning matches, while another spelling falls to the block below.
    if (distributore.left(6) == QStringLiteral("FOMIRA"))
        return {vb::fixed(QStringLiteral("FOMIRA DISTRIBUZIONE SRL"), 26),
                vb::fixed(QStringLiteral("VIA ROMA, 8"), 13) + u' ',
                vb::fixed(QStringLiteral("12100 CUNEO (CN)"), 20) + u' '};
    return {QStringLiteral("tarvek SRL"), QString(), vb::fixed(QStringLiteral("ASTI (AT)"), 11)};
}

void at(Printer &p, double x, double y)
{
    p.setCurrentX(x);
    p.setCurrentY(y);
}

} // namespace

QString goodsTypeTitle(const QString &tipoMerce)
{
    // The codes are compared as text, not as numbers: the letter "O" and the digit "0" are two
    // different goods types.
    static const std::pair<const char *, const char *> titles[] = {
        {"O", "ORTOFRUTTA"}, {"2", "SECCHI"}, {"1", "FRESCHI"}, {"3", "NON FOOD"}, {"0", "SURGELATI"}};
    for (const auto &[code, title] : titles) {
        if (tipoMerce == QLatin1String(code))
            return QLatin1String(title);
    }
    return {};
}

void testap(Printer &p, DocumentKind kind, const HeaderData &h, int pagina)
{
    const bool department = kind == DocumentKind::Department;
    const FirmBlock firm = firmBlock(kind, h.distributore);
    p.setFontName(QStringLiteral("ARIAL"));
    p.setFontSize(18);
    p.setFontBold(true);
    p.setFontItalic(false);
    p.setFontUnderline(true);
    // The firm's name ends before the customer block.
    printWithin(p, 10, 0, 195, firm.name, true);
    p.setFontUnderline(false);
    p.setFontSize(10);
    p.setFontBold(false);
    at(p, 10, 20);
    p.print(firm.street);
    at(p, 10, 30);
    p.print(firm.town);

    at(p, 200, 10);
    p.setFontSize(12);
    // The customer line ends before the "Ordine" box, however long the agent's name.
    printWithin(p, 200, 10, 385,
                QStringLiteral("Cliente: ") +
                    vb::format(static_cast<double>(h.codice_cliente), QStringLiteral("000000")) +
                    QStringLiteral(" Ag. ") + h.distributore,
                true);
    p.setFontBold(true);
    at(p, 200, 30);
    p.setFontItalic(true);
    p.print(vb::fixed(h.nome_cliente, 35));
    p.setFontBold(false);
    p.setFontItalic(false);
    at(p, 200, 50);
    p.print(h.indirizzo_sede);
    at(p, 200, 65);
    p.print(h.cap_sede + u' ' + h.citta_sede + u' ' + h.provincia_sede);

    // The fill goes first and the black outline over it; the other way round the grey would cover
    // the inner edge of the outline.
    p.line(390, 5, 510, 70, Printer::Shape::FilledBox, grey);
    p.line(390, 5, 510, 70, Printer::Shape::Box, QColor(Qt::black));
    p.setFontSize(30);
    p.setFontBold(true);
    at(p, 400, 10);
    p.printInline(QStringLiteral("Ordine"));
    // A code without a title leaves "Ordine" alone in the box.
    if (const QString title = goodsTypeTitle(h.tipo_merce); !department && !title.isEmpty()) {
        p.setFontSize(15);
        at(p, 400, 35);
        p.printInline(title);
    }

    p.setFontBold(false);
    at(p, 10, 85);
    p.setFontSize(10);
    p.print(QStringLiteral("Numero Ordine  ") + QString::number(h.numero_ordine));
    at(p, 100, 85);
    p.print(QStringLiteral("Data Ordine  ") + h.dataw);
    at(p, 250, 85);
    p.print(QStringLiteral("Data di consegna: ") + h.datcow +
            (department ? QStringLiteral("              Pagina Nr. ") + QString::number(pagina) : QString()));
    // The band hangs from where the order line left the position, while the headings are printed
    // at a fixed y of 100. With a position of 94 the band runs from 95 to 115. A larger font in
    // the order line would push the band down and leave the headings behind.
    const double y0 = p.currentY() + 1;
    p.line(10, y0, 510, y0 + 20, Printer::Shape::FilledBox, grey);
    p.line(10, y0, 510, y0 + 20, Printer::Shape::Box, QColor(Qt::black));

    p.setFontSize(10);
    p.setFontBold(true);
    static const std::pair<double, const char *> departmentHeadings[] = {
        {10, "Codice"},  {50, "Ean"},   {100, "Descrizione"}, {270, "Colli"},   {300, "U.M."},
        {330, "Prezzo"}, {370, "Imb."}, {400, "Pezzi/KG"},    {450, "Importo"}, {490, "Iva"}};
    static const std::pair<double, const char *> goodsHeadings[] = {
        {10, "Codice"}, {80, "Descrizione"}, {400, "Quantità"}, {450, "Tipo"}};
    // Generic because the two tables have different lengths, 10 and 4 entries, and are therefore
    // different types.
    const auto print = [&](const auto &headings) {
        for (const auto &[x, heading] : headings) {
            at(p, x, 100);
            p.print(QString::fromUtf8(heading));
            // The price column is recognised by its x, so moving it in the table means changing
            // 330 here too.
            if (department && x == 330) {
                p.setFontSize(6);
                at(p, 330, 107);
                p.print(QStringLiteral("(Ivato)"));
                // Back to 10 points, or the headings after this one would come out in the small
                // size.
                p.setFontSize(10);
            }
        }
    };
    if (department)
        print(departmentHeadings);
    else
        print(goodsHeadings);
    p.setFontBold(false);
}

} // namespace sending
