/*
 * Turns texts, lines and boxes given in the caller's scale into PrintOp records with positions in
 * twips, hands them to a PrintBackend and keeps the print position. Pages start lazily: output
 * calls ensurePage(), which also begins the document when none is open, and newPage() leaves the
 * following page to the next output. Sizes are worked out in twips and converted through the
 * scale. A failed page start sticks in m_failed: later output is skipped while the position keeps
 * moving, until endDoc() or killDoc() resets the document.
 */
#include "platform/print/printer.h"

#include "platform/print/eanbars.h"
#include "platform/print/paintbackend.h"
#include "platform/print/printfont.h"

#include <QDir>
#include <QFontMetricsF>

std::unique_ptr<Printer> Printer::open(const QString &deviceName, const QString &pdfFile)
{
    if (isPdfDevice(deviceName))
        return std::make_unique<Printer>(
            deviceName, PaintBackend::forPdf(pdfFile.isEmpty() ? defaultPdfFile() : pdfFile));
    return std::make_unique<Printer>(deviceName, PaintBackend::forPrinter(deviceName));
}

bool Printer::isPdfDevice(const QString &deviceName)
{
    return deviceName.compare(pdfDeviceName, Qt::CaseInsensitive) == 0;
}

QString Printer::defaultPdfFile()
{
    return QDir::temp().filePath(QStringLiteral("tarvek.pdf"));
}

Printer::Printer(QString deviceName, std::unique_ptr<PrintBackend> backend)
    : m_deviceName(std::move(deviceName)), m_backend(std::move(backend))
{}

Printer::~Printer()
{
    if (m_docOpen)
        endDoc();
}

// --- Scale ---------------------------------------------------------------------------------

QSizeF Printer::pageTwips() const
{
    // An open page keeps the orientation it was started with, so a change made halfway through it
    // does not shift the positions still to be drawn there.
    return m_backend->pageTwips(m_pageOpen ? m_pageOrientation : m_orientation);
}

void Printer::setScale(double left, double top, double right, double bottom)
{
    // A scale without width or height is ignored and the earlier one stays, because toTwips()
    // divides by both.
    if (right == left || bottom == top)
        return;
    m_userScale = true;
    m_scaleLeft = left;
    m_scaleTop = top;
    m_scaleWidth = right - left;
    m_scaleHeight = bottom - top;
}

double Printer::scaleLeft() const
{
    return m_userScale ? m_scaleLeft : 0;
}

double Printer::scaleTop() const
{
    return m_userScale ? m_scaleTop : 0;
}

double Printer::scaleWidth() const
{
    return m_userScale ? m_scaleWidth : pageTwips().width();
}

double Printer::scaleHeight() const
{
    return m_userScale ? m_scaleHeight : pageTwips().height();
}

QPointF Printer::toTwips(double x, double y) const
{
    const QSizeF page = pageTwips();
    // With a user scale from 0 to 100 across a page 12000 twips wide, x = 25 lands at 25 * 12000 /
    // 100 = 3000 twips. Without a user scale the factor is 1.
    return {(x - scaleLeft()) * page.width() / scaleWidth(),
            (y - scaleTop()) * page.height() / scaleHeight()};
}

// --- Font and page set-up ------------------------------------------------------------------

void Printer::setFontSize(double points)
{
    if (points > 0)
        m_fontSize = points;
}

void Printer::setOrientation(Orientation orientation)
{
    m_orientation = orientation;
}

// --- Output --------------------------------------------------------------------------------

const printfont::Cache::Entry &Printer::metrics() const
{
    return m_fonts.font(m_fontName, m_fontSize, m_bold, m_italic, m_underline);
}

// A barcode's own size, when the text is one the barcode font draws.
std::optional<QSizeF> Printer::barcodeSizeTwips(const QString &text) const
{
    if (!metrics().barcode)
        return std::nullopt;
    const double height = printfont::barcodeHeight(m_fontSize);
    // No bars, yet the full height, so printing an empty text still moves down by one barcode.
    if (text.isEmpty())
        return QSizeF(0, height);
    const eanbars::Pattern pattern = eanbars::fromFontText(text);
    // A text that gives no valid pattern is measured and drawn as ordinary text.
    if (!pattern.isValid())
        return std::nullopt;
    return QSizeF((eanbars::quietModules + pattern.modules.size()) * barcodeModuleTwips(), height);
}

double Printer::barcodeModuleTwips() const
{
    // At 20 points the font gives 12 twips; a minimum of 15 widens the module to 15 while the
    // height stays 400.
    return std::max(printfont::barcodeModule(m_fontSize), m_minimumBarcodeModule);
}

double Printer::textWidthTwips(const QString &text) const
{
    if (const auto barcode = barcodeSizeTwips(text))
        return barcode->width();
    return text.isEmpty() ? 0.0 : metrics().metrics.horizontalAdvance(text);
}

double Printer::textHeightTwips(const QString &text) const
{
    if (const auto barcode = barcodeSizeTwips(text))
        return barcode->height();
    return metrics().metrics.lineSpacing();
}

double Printer::textWidth(const QString &text) const
{
    return textWidthTwips(text) * scaleWidth() / pageTwips().width();
}

double Printer::textHeight(const QString &text) const
{
    return textHeightTwips(text) * scaleHeight() / pageTwips().height();
}

double Printer::currentX() const
{
    // The advance of the last inline text, measured only when the position is wanted.
    if (m_advance) {
        // Works from the metrics, scale and page width saved with the text, since any of them may
        // have changed after it was printed. Dropping the advance afterwards keeps a second read
        // from adding it again.
        m_x += m_advance->metrics.horizontalAdvance(m_advance->text) * m_advance->scaleWidth /
               m_advance->pageWidth;
        m_advance.reset();
    }
    return m_x;
}

void Printer::setCurrentX(double x)
{
    m_x = x;
    // A pending advance belongs to the old position and would otherwise be added to the new one.
    m_advance.reset();
}

PrintOp Printer::makeOp(PrintOp::Kind kind) const
{
    PrintOp op;
    op.kind = kind;
    op.fontName = m_fontName;
    op.fontSize = m_fontSize;
    op.bold = m_bold;
    op.italic = m_italic;
    op.underline = m_underline;
    op.color = m_foreColor;
    op.drawWidth = m_drawWidth;
    return op;
}

void Printer::printText(const QString &text, bool newLine)
{
    const QSizeF page = pageTwips();
    const double scaleX = scaleWidth();
    const double height = textHeightTwips(text) * scaleHeight() / page.height();
    // Measuring a text is the dearest part of printing it: a back end that draws a text from its
    // top-left alone does not get its width, and an inline text's advance waits for a read of
    // the position (a table sets the position of every cell anyway).
    const std::optional<QSizeF> barcodeSize = barcodeSizeTwips(text);
    std::optional<double> width;
    if (barcodeSize)
        width = barcodeSize->width() * scaleX / page.width();
    else if (text.isEmpty())
        width = 0;
    // Also fills width, so an extent measured for the back end is used again for the advance
    // below.
    const auto measured = [&] {
        if (!width)
            width = metrics().metrics.horizontalAdvance(text) * scaleX / page.width();
        return *width;
    };
    // A text that runs past the bottom of the page goes to the top of a new page, as on the
    // original printer object, instead of being cut off.
    if (!text.isEmpty() && scaleHeight() > 0 && m_y > scaleTop() &&
        m_y + height > scaleTop() + scaleHeight()) {
        // newPage() moves x to the left edge, so the column is saved and put back. A text already
        // at the top stays there even when taller than the page, as a new page would give it no
        // more room.
        const double x = currentX();
        newPage();
        setCurrentX(x);
    }
    if (ensurePage() && !text.isEmpty()) {
        const eanbars::Pattern barcode = barcodeSize ? eanbars::fromFontText(text) : eanbars::Pattern();
        PrintOp op = makeOp(barcode.isValid() ? PrintOp::Kind::Barcode : PrintOp::Kind::Text);
        op.text = barcode.isValid() ? barcode.digits : text;
        op.source = text;
        if (op.kind == PrintOp::Kind::Barcode)
            op.barcodeModule = barcodeModuleTwips();
        op.x = currentX();
        op.y = m_y;
        op.x2 = op.kind == PrintOp::Kind::Barcode || m_backend->usesTextExtent() ? op.x + measured() : op.x;
        op.y2 = m_y + height;
        op.twips = QLineF(toTwips(op.x, op.y), toTwips(op.x2, op.y2));
        m_backend->output(op);
    }
    if (newLine) {
        setCurrentX(scaleLeft());
        m_y += height;
    } else if (width) {
        setCurrentX(currentX() + *width);
    } else {
        // On a started page op.x has already settled the previous text's advance; after a failed
        // start this call does it, before the assignment below replaces that advance.
        currentX();
        m_advance = Advance{text, metrics().metrics, scaleX, page.width()};
    }
}

void Printer::print(const QString &text)
{
    printText(text, true);
}

void Printer::printInline(const QString &text)
{
    printText(text, false);
}

void Printer::line(double x1, double y1, double x2, double y2, Shape shape, std::optional<QColor> color)
{
    if (ensurePage()) {
        PrintOp op = makeOp(shape == Shape::Box         ? PrintOp::Kind::Box
                            : shape == Shape::FilledBox ? PrintOp::Kind::FilledBox
                                                        : PrintOp::Kind::Line);
        op.x = x1;
        op.y = y1;
        op.x2 = x2;
        op.y2 = y2;
        op.twips = QLineF(toTwips(x1, y1), toTwips(x2, y2));
        op.color = color.value_or(m_foreColor);
        m_backend->output(op);
    }
    setCurrentX(x2);
    m_y = y2;
}

// --- Document ------------------------------------------------------------------------------

bool Printer::ensurePage()
{
    // One failure stops all further attempts until closeDocument() clears the flag.
    if (m_failed)
        return false;
    if (m_pageOpen)
        return true;
    const bool first = !m_docOpen;
    if (first)
        m_error.clear();
    QString error;
    if (!m_backend->beginPage(m_orientation, first, &error)) {
        m_failed = true;
        m_error = error;
        return false;
    }
    m_docOpen = true;
    m_pageOpen = true;
    m_pageOrientation = m_orientation;
    return true;
}

void Printer::newPage()
{
    // A page without output is still started here, so two calls in a row leave a blank page, while
    // a call just before endDoc() adds no page at the end.
    ensurePage();
    m_pageOpen = false;
    ++m_page;
    setCurrentX(scaleLeft());
    m_y = scaleTop();
}

void Printer::closeDocument()
{
    // Font, scale, orientation and draw width carry over to the next document, and m_error stays
    // readable until that one starts.
    m_docOpen = false;
    m_pageOpen = false;
    m_failed = false;
    m_page = 1;
    setCurrentX(scaleLeft());
    m_y = scaleTop();
}

bool Printer::endDoc()
{
    bool ok = !m_failed;
    // A document that failed on a later page is still finished at the back end, though the result
    // stays false. If even the first page failed, m_docOpen is false and there is nothing to
    // finish.
    if (m_docOpen) {
        QString error;
        if (!m_backend->finishDocument(&error)) {
            ok = false;
            m_error = error;
        }
    }
    closeDocument();
    return ok;
}

void Printer::killDoc()
{
    if (m_docOpen)
        m_backend->abortDocument();
    closeDocument();
}

std::unique_ptr<Printer> PrinterFactory::create(const QString &deviceName, const QString &pdfFile)
{
    return Printer::open(deviceName, pdfFile);
}
