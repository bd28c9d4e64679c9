#include "terminals/engine/notfoundreport.h"

#include "platform/print/ean.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"

namespace terminals {

namespace {

const QString courier = QStringLiteral("courier new");
const QString eanFont = QStringLiteral("Code EAN13");

QString quantityText(double quantity)
{
    return vb::format(quantity, QStringLiteral("000000"));
}

ReportLine plainLine(const NotFound &n)
{
    if (n.kind == NotFound::Kind::Barcode)
        return {{nonTrovato + QStringLiteral("  ") + quantityText(n.quantity) + QStringLiteral(" ") + n.code,
                 QString(), 12}};
    return {{nonTrovato + QStringLiteral("  ") + quantityText(n.quantity), QString(), 0}};
}

ReportLine barcodeLine(const NotFound &n, bool barcodes)
{
    ReportLine line{{nonTrovato + QStringLiteral("  ") + quantityText(n.quantity), courier, 12}};
    const bool drawn = n.kind == NotFound::Kind::Article || barcodes;
    const QString bars = drawn ? barcodeOfCode(n.code) : QString();
    if (!bars.isEmpty())
        line.push_back({bars, eanFont, 24});
    else
        line.push_back({QStringLiteral("  ") + n.code, courier, 12});
    return line;
}

void applyFont(Printer &printer, const ReportSegment &s)
{
    if (!s.font.isEmpty())
        printer.setFontName(s.font);
    if (s.size > 0)
        printer.setFontSize(s.size);
}

double lineHeight(Printer &printer, const ReportLine &line)
{
    const QString name = printer.fontName();
    const double size = printer.fontSize();
    double height = 0;
    for (const ReportSegment &s : line) {
        applyFont(printer, s);
        height = std::max(height, printer.textHeight(s.text));
    }
    printer.setFontName(name);
    printer.setFontSize(size);
    return height;
}

} // namespace

QString barcodeOfCode(const QString &code)
{
    if (code.size() != 13)
        return {};
    QString digits = code.left(12);
    if (ean13CheckDigit(digits) != code.at(12).digitValue())
        return {};
    return ean13(digits);
}

std::vector<ReportLine> reportLines(ReportForm form, const std::vector<NotFound> &notFound, bool barcodes)
{
    std::vector<ReportLine> lines;
    lines.reserve(notFound.size());
    for (const NotFound &n : notFound)
        lines.push_back(form == ReportForm::Plain ? plainLine(n) : barcodeLine(n, barcodes));
    return lines;
}

bool printReport(Printer &printer, const std::vector<ReportLine> &lines)
{
    for (const ReportLine &line : lines) {
        const double bottom = printer.scaleTop() + printer.scaleHeight();
        if (printer.currentY() > printer.scaleTop() &&
            printer.currentY() + lineHeight(printer, line) > bottom)
            printer.newPage();
        for (std::size_t i = 0; i < line.size(); ++i) {
            applyFont(printer, line[i]);
            if (i + 1 < line.size())
                printer.printInline(line[i].text);
            else
                printer.print(line[i].text);
        }
    }
    return printer.endDoc();
}

} // namespace terminals
