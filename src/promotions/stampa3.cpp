#include "promotions/stampa3.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "orders/editor/orderprint.h"
#include "platform/print/ean.h"
#include "platform/print/eanbars.h"
#include "platform/print/fittext.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace promozioni {

namespace {

const QString tnr = QStringLiteral("times new roman");
// The modules of an EAN-13's bars, guards included.
constexpr int moduliEan13 = 95;
const QString fontEan = QStringLiteral("code ean13");
// The narrowest bar, in twips (0.28 mm): an EAN-13 module may not be smaller than 80 % of
// 0.33 mm (0.264 mm) for a hand scanner reading the sheet; the minimum itself left a page put
// through a 200 dpi scan unread.
constexpr double moduloMinimo = 16;
// Where the bars start in their cell: with the seven modules before the start guard, the white on
// the left is the code's own eleven modules.
constexpr double rientroEan = 3;

// The cell being drawn, shared by the page header and the body.
struct Cella
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    void avanti(double larghezza)
    {
        x1 = x2;
        x2 = x1 + larghezza;
    }
    void box(Printer &p) const { p.line(x1, y1, x2, y2, Printer::Shape::Box); }
};

void scrivi(Printer &p, double x, double y, const QString &text)
{
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.printInline(text);
}

// A number as the print statement writes it: a blank for the sign, one after.
QString formaStampa(const QVariant &v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || v.typeId() == QMetaType::QString)
        return v.toString();
    return vb::str(d) + u' ';
}

struct Intestazione
{
    const char *titolo;
    int larghezza;
};
const Intestazione colonne[] = {
    {"Gruppo Merc.", 110}, {"Codice", 40},   {"Codice Ean", 50}, {" Descrizione", 150}, {" UM ", 20},
    {"Imb.", 20},          {"Ult.Cos.", 35}, {"Iva", 20},        {"Cos.off.", 35},      {"Marg", 25},
    {"Prezzo V.", 35},     {"Q.tà", 25},     {"Ean", 50}};
// The left edge of the last column.
constexpr double inizioColonnaEan = 575;

// The width of a code in the barcode font at the size set, with seven modules of white on the
// right as well: the next text or a cell's border must not spoil it for a reader.
double larghezzaConMargine(const Printer &p, const QString &barre)
{
    return p.textWidth(barre) * (2 * eanbars::quietModules + moduliEan13) /
           (eanbars::quietModules + moduliEan13);
}

// The bars at their minimum module are wider than the last column was made for: it grows to
// hold them, into the page's right margin, the other columns staying where they are. On a page
// narrower than A4 the bars are made narrower to stay on it.
double larghezzaColonnaEan(Printer &p)
{
    const QString nome = p.fontName();
    const double dimensione = p.fontSize();
    p.setFontName(fontEan);
    p.setFontSize(18);
    QString qualunque(12, u'0');
    const double w = larghezzaConMargine(p, ean13(qualunque));
    p.setFontName(nome);
    p.setFontSize(dimensione);
    const double finoAlBordo = p.scaleLeft() + p.scaleWidth() - inizioColonnaEan;
    if (rientroEan + w > finoAlBordo)
        p.setMinimumBarcodeModule(p.minimumBarcodeModule() * (finoAlBordo - rientroEan) / w);
    return std::clamp(std::ceil(rientroEan + w), double(colonne[std::size(colonne) - 1].larghezza),
                      finoAlBordo);
}

void testap3(Printer &p, const Promozione &promo, const QDate &oggi, qint32 &numeroPagina, double colonnaEan,
             Cella &c)
{
    const double allargamento = colonnaEan - colonne[std::size(colonne) - 1].larghezza;
    ++numeroPagina;
    const QString inizio = dataBreve(promo.inizio);
    const QString fine = dataBreve(promo.fine);
    p.setDrawWidth(3);

    p.setCurrentX(10);
    p.setCurrentY(20);
    c.y1 = std::round(p.currentY()) + 5;
    c.y2 = c.y1 + 20;

    c.x1 = 10;
    c.x2 = 70;
    p.setFontSize(10);
    c.box(p);
    scrivi(p, c.x1 + 10, c.y1 + 5, oggi.toString(QStringLiteral("dd/MM/yyyy")));
    p.setFontName(tnr);
    p.setFontSize(10);
    p.setFontBold(false);

    c.avanti(440);
    c.box(p);
    p.setFontSize(12);
    p.setFontBold(true);
    scrivi(p, c.x1 + 10, c.y1 + 5, QStringLiteral("tarvek SRL - VOLANTINO Nr. ") + formaStampa(promo.numero));
    p.print(QStringLiteral("   Valida Dal ") + inizio + QStringLiteral(" Al  ") + fine);
    p.setFontSize(10);

    QString codice = codicePromozione(promo.numero);
    const QString barre = ean13(codice);

    c.avanti(115 + allargamento);
    c.box(p);
    p.setFontName(tnr);
    p.setFontSize(8);
    p.setFontBold(false);
    scrivi(p, c.x1 + 5, c.y1 + 1, QStringLiteral("Codice"));
    scrivi(p, c.x1 + 5, c.y1 + 10, QStringLiteral("Promo"));
    p.setFontName(fontEan);
    p.setFontSize(18);
    scrivi(p, c.x1 + 30, c.y1 + 1, barre);
    const double pagina = std::max(c.x1 + 80, c.x1 + 30 + larghezzaConMargine(p, barre));
    p.setFontName(tnr);
    p.setFontSize(10);
    p.setFontBold(true);
    scrivi(p, pagina, c.y1 + 5, QStringLiteral("Pag. ") + formaStampa(numeroPagina));
    p.print();
    p.print();

    p.setFontBold(false);
    p.setFontSize(10);
    c.y1 = std::round(p.currentY());
    c.y2 = c.y1 + 17;
    p.setFontBold(true);
    c.x2 = 10;
    for (const Intestazione &col : colonne) {
        c.avanti(&col == std::end(colonne) - 1 ? colonnaEan : col.larghezza);
        c.box(p);
        printWithin(p, c.x1 + 2, c.y1 + 2, c.x2 - 1, QString::fromUtf8(col.titolo), false);
    }
    p.setCurrentX(c.x1);
    p.setCurrentY(c.y2);
    p.setFontBold(false);
    p.setDrawWidth(1);
}

} // namespace

QString codiceBarreRiga(const QString &ean)
{
    const double n = vb::val(ean);
    const QString cifre = QString::number(qint64(n));
    if (cifre.size() >= 8)
        return vb::left(ean, 12).leftJustified(12, u'0');
    return cifre.rightJustified(12, u'0');
}

QString codicePromozione(qint32 numero)
{
    QString code = QStringLiteral("9999") + (numero < 1000 ? QStringLiteral("0000") : QStringLiteral("000")) +
                   QString::number(numero).rightJustified(4, u'0');
    return code.leftJustified(12, u'0');
}

QString importoAllineato(double value)
{
    const int l = int(QString::number(qint64(std::floor(value))).size());
    const int blanks = std::max(0, l <= 3 ? 6 - l : 5 - l);
    return QString(blanks, u' ') + vb::format(value, QStringLiteral("###,##0.00"));
}

void stampa3(Printer &p, const Promozione &promo, const QDate &oggi, const std::vector<RigaPromozione> &righe,
             const CercaArticolo &articolo, qint32 &numeroPagina)
{
    p.setOrientation(Printer::Orientation::Landscape);
    p.setScale(0, 0, 650, 450);
    p.setMinimumBarcodeModule(moduloMinimo);
    const double colonnaEan = larghezzaColonnaEan(p);
    Cella c;
    testap3(p, promo, oggi, numeroPagina, colonnaEan, c);

    qint32 precedente = 0;
    for (const RigaPromozione &r : righe) {
        c.y1 = std::round(p.currentY());
        p.setFontSize(8);
        c.x1 = 10;
        c.x2 = 120;
        c.y2 = c.y1 + 20;
        const qint32 codice = vb::cLng(vb::val(r.codInt.toString()));
        if (codice == precedente)
            continue;
        precedente = codice;

        p.setFontSize(10);
        c.box(p);
        scrivi(p, c.x1 + 2, c.y1 + 2, r.gruppo.toString());
        c.avanti(40);
        c.box(p);
        scrivi(p, c.x1 + 2, c.y1 + 2, r.codInt.toString());

        p.setFontSize(8);
        // An article missing from the catalogue leaves its catalogue cells blank.
        const std::optional<ArticoloStampa> a = articolo(codice);
        QString barre;
        {
            QString code = codiceBarreRiga(r.ean.toString());
            barre = ean13(code);
        }
        const QString testi[] = {
            r.ean.toString(),
            vb::left(r.descArt.toString(), 30),
            a ? a->umart.toString() : QString(),
            a ? formaStampa(a->imbart) : QString(),
            a && !a->przart.isNull() ? importoAllineato(a->przart.toDouble()) : QString(),
            a ? formaStampa(a->ivart) : QString(),
            importoAllineato(r.costo.toDouble()),
            vb::format(vb::roundHalfEven(r.marg.toDouble(), 2), QStringLiteral("#0.00")),
            importoAllineato(r.przven.toDouble()),
            QStringLiteral(" "),
        };
        for (int i = 0; i < 10; ++i) {
            c.avanti(colonne[i + 2].larghezza);
            c.box(p);
            scrivi(p, c.x1 + (i == 9 ? 5 : 2), c.y1 + 2, testi[i]);
            if (i == 0)
                p.setFontSize(10);
        }
        c.avanti(colonnaEan);
        c.box(p);
        p.setFontName(fontEan);
        p.setFontSize(18);
        scrivi(p, c.x1 + rientroEan, c.y1 + 2, barre);
        p.setFontName(tnr);

        c.y1 = std::round(p.currentY());
        if (c.y1 >= 410) {
            p.newPage();
            testap3(p, promo, oggi, numeroPagina, colonnaEan, c);
        }
        p.setCurrentX(c.x1);
        p.setCurrentY(c.y2);
    }
    p.endDoc();
}

void stampaFoglioPromozione(Session &s, const QString &stampante, const Promozione &promo,
                            const std::vector<RigaPromozione> &righe, qint32 &numeroPagina)
{
    const QStringList installate = s.printers().names();
    const qint32 i = orders::indice_stampante(installate, stampante);
    if (installate.isEmpty() || installate.at(i).toUpper() != stampante.toUpper()) {
        s.messages().inform(QStringLiteral("ATTENZIONE !!! La stampante ") + stampante +
                                QStringLiteral(" non è installata"),
                            msg::Icon::Critical);
        return;
    }
    const QString device = installate.at(i);
    const QString pdf = Printer::isPdfDevice(device)
                            ? pdfoutput::nuovoFile(s, QStringLiteral("Promozione_%1").arg(promo.numero))
                            : QString();
    std::unique_ptr<Printer> printer = s.printing().create(device, pdf);
    if (!printer)
        return;
    Database *db = &s.dati;
    const CercaArticolo articolo = [db](qint32 codart) -> std::optional<ArticoloStampa> {
        const auto row = db->seek(QStringLiteral("articolo"), QStringLiteral("primary"), {codart});
        if (!row)
            return std::nullopt;
        return ArticoloStampa{row->value(QStringLiteral("umart")), row->value(QStringLiteral("imbart")),
                              row->value(QStringLiteral("przart")), row->value(QStringLiteral("ivart"))};
    };
    stampa3(*printer, promo, s.today(), righe, articolo, numeroPagina);
    if (!printer->errorString().isEmpty())
        s.messages().inform(QStringLiteral("Stampa non riuscita: ") + printer->errorString(),
                            msg::Icon::Critical);
    else if (!pdf.isEmpty())
        pdfoutput::consegna(s, pdf, true);
}

} // namespace promozioni
