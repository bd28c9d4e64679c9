#include "platform/print/paintbackend.h"

#include "platform/print/eanbars.h"
#include "platform/print/printfont.h"

#include <malloc.h>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// The PDF printer prints at 600 dots per inch; its drawing width counts in those dots.
constexpr double pdfDotsPerInch = 600;
constexpr double pdfMarginPoints = 18;

} // namespace

std::unique_ptr<PaintBackend> PaintBackend::forPrinter(const QString &printerName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(printerName);
    printer->setOutputFormat(QPrinter::NativeFormat);
    QPrinter *raw = printer.get();
    const double dpi = raw->resolution();
    return std::unique_ptr<PaintBackend>(new PaintBackend(std::move(printer), raw, {}, dpi));
}

std::unique_ptr<PaintBackend> PaintBackend::forPdf(const QString &fileName)
{
    // The PDF engine builds every page in a buffer of its own and frees it at the next page: the
    // allocator keeps that memory for the next page instead of handing it back to the system and
    // faulting it in again (a third of the time of a long document). The memory stays flat.
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        return true;
    }();
    Q_UNUSED(tuned);
    auto writer = std::make_unique<QPdfWriter>(fileName);
    // The printable area of a real printer (a quarter inch each side), so that a PDF printed on
    // paper loses nothing at the edges.
    writer->setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(pdfMarginPoints, pdfMarginPoints, pdfMarginPoints, pdfMarginPoints), QPageLayout::Point));
    writer->setCreator(QStringLiteral("tarvek"));
    return std::unique_ptr<PaintBackend>(
        new PaintBackend(std::move(writer), nullptr, fileName, pdfDotsPerInch));
}

PaintBackend::PaintBackend(std::unique_ptr<QPagedPaintDevice> device, QPrinter *printer, QString file,
                           double dotsPerInch)
    : m_device(std::move(device)), m_printer(printer), m_file(std::move(file)),
      m_dotsPerInch(dotsPerInch > 0 ? dotsPerInch : pdfDotsPerInch)
{}

PaintBackend::~PaintBackend()
{
    if (m_painter.isActive())
        m_painter.end();
}

QSizeF PaintBackend::pageTwips(PageOrientation orientation) const
{
    const bool landscape = orientation == PageOrientation::Landscape;
    std::optional<QSizeF> &size = m_pageTwips[landscape ? 1 : 0];
    if (!size) {
        QPageLayout layout = m_device->pageLayout();
        layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        size = layout.paintRect(QPageLayout::Point).size() * 20;
    }
    return *size;
}

double PaintBackend::dotTwips() const
{
    return 1440 / m_dotsPerInch;
}

bool PaintBackend::beginPage(PageOrientation orientation, bool firstPage, QString *error)
{
    m_device->setPageOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
    if (firstPage) {
        m_painterFont.reset(); // a painter starts with its own font
        if (!m_painter.begin(m_device.get())) {
            *error = m_printer ? QStringLiteral("Stampante non disponibile: %1").arg(m_printer->printerName())
                               : QStringLiteral("Impossibile scrivere il file %1").arg(m_file);
            return false;
        }
    } else if (!m_device->newPage()) {
        *error = QStringLiteral("Impossibile iniziare una nuova pagina");
        return false;
    }
    // Everything is drawn in twips.
    m_painter.resetTransform();
    m_painter.scale(m_device->logicalDpiX() / 1440.0, m_device->logicalDpiY() / 1440.0);
    return true;
}

void PaintBackend::output(const PrintOp &op)
{
    if (!m_painter.isActive())
        return;
    if (op.kind == PrintOp::Kind::Text) {
        drawText(op);
        return;
    }
    // Boxes of a table share one pen: made again only when its colour or width changes.
    const double width = std::max(1, op.drawWidth) * dotTwips();
    if (m_pen.color() != op.color || m_pen.widthF() != width)
        m_pen = QPen(op.color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    const QPen &pen = m_pen;
    const QRectF box = QRectF(op.twips.p1(), op.twips.p2()).normalized();
    switch (op.kind) {
    case PrintOp::Kind::Text:
        break;
    case PrintOp::Kind::Line:
        m_painter.setPen(pen);
        m_painter.drawLine(op.twips);
        break;
    case PrintOp::Kind::Box:
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box);
        break;
    case PrintOp::Kind::FilledBox:
        m_painter.fillRect(box, op.color);
        break;
    case PrintOp::Kind::Barcode:
        drawBarcode(op);
        break;
    }
}

void PaintBackend::drawText(const PrintOp &op)
{
    const printfont::Cache::Entry &font =
        m_fonts.font(op.fontName, op.fontSize, op.bold, op.italic, op.underline);
    // Fixed-width columns come padded with blanks: blanks that are not underlined show nothing,
    // so they are not drawn (the PDF engine writes every glyph on its own).
    qsizetype first = 0, last = op.text.size();
    if (!op.underline) {
        while (first < last && op.text.at(first) == QLatin1Char(' '))
            ++first;
        while (last > first && op.text.at(last - 1) == QLatin1Char(' '))
            --last;
    }
    if (first == last)
        return;
    // The painter makes the font over for the device at every call.
    if (!m_painterFont || !(*m_painterFont == font.font)) {
        m_painterFont = font.font;
        m_painter.setFont(font.font);
    }
    // Texts fill with the pen's colour whatever its width: the pen of the boxes stays when the
    // colour is the same, so that the page does not switch pens at every text.
    if (m_painter.pen().color() != op.color)
        m_painter.setPen(op.color);
    const QPointF at = op.twips.p1() + QPointF(first * font.blank, font.metrics.ascent());
    if (first == 0 && last == op.text.size())
        m_painter.drawText(at, op.text);
    else
        m_painter.drawText(at, op.text.mid(first, last - first));
}

void PaintBackend::drawBarcode(const PrintOp &op)
{
    const eanbars::Layout layout = eanbars::layout(eanbars::fromFontText(op.source), op.barcodeModule,
                                                   printfont::barcodeHeight(op.fontSize));
    m_painter.save();
    m_painter.translate(op.twips.p1());
    for (const QRectF &bar : layout.bars)
        m_painter.fillRect(bar, op.color);
    m_painter.setPen(op.color);
    for (qsizetype i = 0; i < layout.digitBoxes.size(); ++i) {
        const QRectF &digitBox = layout.digitBoxes.at(i);
        m_painter.setFont(printfont::barcodeDigitFont(digitBox.height()));
        m_painter.drawText(digitBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                           QString(layout.digitTexts.at(i)));
    }
    m_painter.restore();
}

bool PaintBackend::finishDocument(QString *error)
{
    if (!m_painter.isActive())
        return true;
    bool ok = m_painter.end();
    if (m_printer && m_printer->printerState() == QPrinter::Error)
        ok = false;
    if (!ok)
        *error = m_printer ? QStringLiteral("Errore di stampa su %1").arg(m_printer->printerName())
                           : QStringLiteral("Impossibile scrivere il file %1").arg(m_file);
    return ok;
}

void PaintBackend::abortDocument()
{
    if (m_printer)
        m_printer->abort();
    if (m_painter.isActive())
        m_painter.end();
    if (!m_printer && !m_file.isEmpty())
        QFile::remove(m_file);
}
