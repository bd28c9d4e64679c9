/*
 * Turns readings that found no order line into printed text and barcode lines. A layout stores the
 * key that reportKey returns, reportForm later turns that key back into a form, and reportLines
 * runs the form's function on each entry in order. printList creates the printer and hands the
 * lines to printReport, which sets fonts and breaks pages. The forms kept by key are the shared
 * state, guarded by a mutex; a key must be registered before it is looked up, or the plain form is
 * used.
 */
#include "terminals/engine/notfoundreport.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "platform/print/ean.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <map>
#include <memory>
#include <QMutex>
#include <stdexcept>

namespace terminals {

namespace {

const QString courier = QStringLiteral("courier new");
const QString eanFont = QStringLiteral("Code EAN13");

QString quantityText(double quantity)
{
    // Pads with zeros to six digits: 12 prints as 000012.
    return vb::format(quantity, QStringLiteral("000000"));
}

} // namespace

namespace forms {

ReportForm plain(bool codeOnArticleLines)
{
    return {codeOnArticleLines ? QStringLiteral("plain with codes") : QStringLiteral("plain"),
            [codeOnArticleLines](const NotFound &n, bool) -> std::vector<ReportLine> {
                const QString head = nonTrovato + QStringLiteral("  ") + quantityText(n.quantity);
                if (n.kind == NotFound::Kind::Barcode)
                    return {{{head + QStringLiteral(" ") + n.code, QString(), 12}}};
                if (codeOnArticleLines)
                    return {{{head + QStringLiteral(" ") + n.code, QString(), 0}}};
                return {{{head, QString(), 0}}};
            }};
}

ReportForm labels(const QString &name, BarsRule bars)
{
    return {name, [bars](const NotFound &n, bool barcodes) -> std::vector<ReportLine> {
                ReportLine line{{nonTrovato + QStringLiteral("  ") + quantityText(n.quantity), courier, 12}};
                // A missing article gets bars whatever the shop's setting, while a code not found
                // needs the barcodes flag too. When barsOf gives nothing, the code is printed as
                // text below.
                const bool drawn = (n.kind == NotFound::Kind::Article || barcodes) && n.drawable();
                const QString code = drawn ? barsOf(n.code, bars.from) : QString();
                if (!code.isEmpty())
                    line.push_back({code, bars.font, bars.size});
                else
                    line.push_back({QStringLiteral("  ") + n.code, courier, 12});
                return {line};
            }};
}

} // namespace forms

const ReportForm ReportForm::Plain = forms::plain(false);
const ReportForm ReportForm::PlainWithCodes = forms::plain(true);
const ReportForm ReportForm::Barcodes = forms::labels(QStringLiteral("barcodes"), {});

namespace {

// The forms the layouts name, by their keys. Filled as the families register their layouts.
struct KeptForms
{
    QMutex mutex;
    // Holds addresses, not copies, so a registered form must outlive every lookup; a temporary
    // must not be passed to reportKey.
    std::map<QString, const ReportForm *> byKey;
};

KeptForms &keptForms()
{
    static KeptForms kept;
    return kept;
}

} // namespace

QString reportKey(const ReportForm &form)
{
    KeptForms &kept = keptForms();
    const QMutexLocker lock(&kept.mutex);
    // An existing entry is left as it is. Registering the same object again is fine, as when two
    // layouts share a form, but another object of that name throws, even an identical copy,
    // because addresses are compared.
    const auto [at, added] = kept.byKey.emplace(form.name, &form);
    if (!added && at->second != &form)
        throw std::logic_error("two report forms are named " + form.name.toStdString());
    return form.name;
}

const ReportForm &reportForm(const Tracciato &layout)
{
    if (layout.report.isEmpty())
        return ReportForm::Plain;
    KeptForms &kept = keptForms();
    const QMutexLocker lock(&kept.mutex);
    const auto at = kept.byKey.find(layout.report);
    // A key is had only from reportKey, which keeps its form.
    return at != kept.byKey.end() ? *at->second : ReportForm::Plain;
}

namespace {

// The settings stay on the printer afterwards, so an empty font or size 0 takes whatever the
// preceding segment left.
void applyFont(Printer &printer, const ReportSegment &s)
{
    if (!s.font.isEmpty())
        printer.setFontName(s.font);
    if (s.size > 0)
        printer.setFontSize(s.size);
}

// Applies each segment's font in turn to find the tallest, then restores the printer's font, so
// that measuring doesn't change how segments without their own font print.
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
    // 1234567890128 passes, since 123456789012 gives check digit 8; 1234567890123 returns empty. A
    // last character that is no digit has the value -1 and cannot match.
    if (ean13CheckDigit(digits) != code.at(12).digitValue())
        return {};
    return ean13(digits);
}

QString barsOf(const QString &code, BarsRule::From from)
{
    switch (from) {
    case BarsRule::From::CheckedCode:
        return barcodeOfCode(code);
    case BarsRule::From::FirstTwelve: {
        QString digits = code.left(12);
        return digits.size() == 12 ? ean13(digits) : QString();
    }
    case BarsRule::From::Ean8: {
        QString digits = vb::trim(code);
        // Drops the zeros that pad an 8-digit code, stopping at eight characters so that a zero of
        // the code itself stays: 0000012345670 becomes 12345670, and 1234567 goes to ean8.
        while (digits.size() > 8 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        digits = digits.left(7);
        return digits.size() == 7 ? ean8(digits) : QString();
    }
    }
    return {};
}

void addCode(ReportLine &line, const NotFound &n, const QString &bars, double size)
{
    if (!bars.isEmpty())
        line.push_back({bars, eanFont, size});
    line.push_back({QStringLiteral("  ") + n.code.trimmed(), courier, 12});
}

std::vector<ReportLine> reportLines(const ReportForm &form, const std::vector<NotFound> &notFound,
                                    bool barcodes)
{
    std::vector<ReportLine> lines;
    lines.reserve(notFound.size());
    for (const NotFound &n : notFound)
        for (ReportLine &line : form.lines(n, barcodes))
            lines.push_back(std::move(line));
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
            // Only the last segment ends the printed line; the earlier ones stay on it, so text
            // and bars sit side by side.
            if (i + 1 < line.size())
                printer.printInline(line[i].text);
            else
                printer.print(line[i].text);
        }
    }
    return printer.endDoc();
}

void printList(Session &session, const QString &device, const QString &pdfName,
               const std::vector<ReportLine> &lines, const QString &failure)
{
    // Stays empty for a device that is not PDF, which below also means there is no file to
    // deliver.
    const QString pdf = Printer::isPdfDevice(device) ? pdfoutput::nuovoFile(session, pdfName) : QString();
    const std::unique_ptr<Printer> printer = session.printing().create(device, pdf);
    if (!printer)
        return;
    // The PDF is handed on only after the document has ended successfully.
    if (!printReport(*printer, lines))
        session.messages().inform(failure + QStringLiteral(": ") + printer->errorString(),
                                  msg::Icon::Critical);
    else if (!pdf.isEmpty())
        pdfoutput::consegna(session, pdf, false);
}

} // namespace terminals
