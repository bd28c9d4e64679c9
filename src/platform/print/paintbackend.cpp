#include "platform/print/paintbackend.h"

#include "platform/files/fileops.h"
#include "platform/print/eanbars.h"
#include "platform/print/printfont.h"

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <unistd.h>

namespace {

// The PDF printer prints at 600 dots per inch; its drawing width counts in those dots.
constexpr double pdfDotsPerInch = 600;
constexpr double pdfMarginPoints = 18;

} // namespace

// The file a PDF writer writes into: buffered, and keeping the system's cause of a failed write
// (a full disk), which a QFile tells only in the system's English words.
class PdfSink : public QIODevice
{
public:
    explicit PdfSink(QString path) : m_path(std::move(path)) {}
    ~PdfSink() override { close(); }

    bool openForWriting()
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            m_errno = errno;
            return false;
        }
        m_errno = 0;
        return QIODevice::open(QIODevice::WriteOnly);
    }
    // Everything written so far is on the disk.
    bool flushAll()
    {
        qsizetype done = 0;
        while (m_fd >= 0 && m_errno == 0 && done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_errno = n < 0 ? errno : ENOSPC;
            else
                done += n;
        }
        m_buffer.clear();
        return m_errno == 0;
    }
    void close() override
    {
        if (m_fd < 0)
            return;
        flushAll();
        if (::close(m_fd) != 0 && m_errno == 0)
            m_errno = errno;
        m_fd = -1;
        QIODevice::close();
    }
    // The cause of the first failure, 0 when none.
    int systemError() const { return m_errno; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_errno != 0)
            return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= (qsizetype(1) << 16) && !flushAll())
            return -1;
        return size;
    }

private:
    QString m_path;
    int m_fd = -1;
    int m_errno = 0;
    QByteArray m_buffer;
};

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
    // The writer writes into a file of ours, so that a failed write can be told by its cause.
    auto file = std::make_unique<PdfSink>(fileName);
    auto writer = std::make_unique<QPdfWriter>(file.get());
    // The printable area of a real printer (a quarter inch each side), so that a PDF printed on
    // paper loses nothing at the edges.
    writer->setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(pdfMarginPoints, pdfMarginPoints, pdfMarginPoints, pdfMarginPoints), QPageLayout::Point));
    writer->setCreator(QStringLiteral("tarvek"));
    std::unique_ptr<PaintBackend> backend(
        new PaintBackend(std::move(writer), nullptr, fileName, pdfDotsPerInch));
    backend->m_pdfFile = std::move(file);
    return backend;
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
    // The writer goes before the file it writes into.
    m_device.reset();
}

QString PaintBackend::notWritten() const
{
    const QString cause =
        m_pdfFile && m_pdfFile->systemError() != 0 ? files::systemError(m_pdfFile->systemError()) : QString();
    const QString text =
        QStringLiteral("Impossibile scrivere il file %1").arg(QDir::toNativeSeparators(m_file));
    return cause.isEmpty() ? text : text + QStringLiteral(": ") + cause;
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
        if (m_pdfFile && !m_pdfFile->isOpen() && !m_pdfFile->openForWriting()) {
            *error = notWritten();
            return false;
        }
        if (!m_painter.begin(m_device.get())) {
            *error = m_printer ? QStringLiteral("Stampante non disponibile: %1").arg(m_printer->printerName())
                               : notWritten();
            return false;
        }
    } else if ((m_pdfFile && m_pdfFile->systemError() != 0) || !m_device->newPage()) {
        // A PDF whose file refused a write goes no further: the cause is the file's.
        *error = m_printer ? QStringLiteral("Impossibile iniziare una nuova pagina") : notWritten();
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
    if (m_pdfFile) {
        // The last bytes reach the disk here; what it refused is the document's failure.
        m_pdfFile->close();
        ok = ok && m_pdfFile->systemError() == 0;
    }
    if (!ok)
        *error =
            m_printer ? QStringLiteral("Errore di stampa su %1").arg(m_printer->printerName()) : notWritten();
    return ok;
}

void PaintBackend::abortDocument()
{
    if (m_printer)
        m_printer->abort();
    if (m_painter.isActive())
        m_painter.end();
    if (m_pdfFile)
        m_pdfFile->close();
    if (!m_printer && !m_file.isEmpty())
        QFile::remove(m_file);
}
