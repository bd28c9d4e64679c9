/*
 * Keeps print jobs in memory: each page is a list of the operations sent to it, grouped by
 * document in a log that the backends of one factory share. A call to beginPage with firstPage set
 * opens the document that later pages, output, finishDocument and abortDocument act on, so it must
 * come first.
 */
#include "platform/print/recordingprinter.h"

#include <QPageSize>

QStringList RecordedDocument::texts() const
{
    QStringList result;
    for (const RecordedPage &page : pages) {
        for (const PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text || op.kind == PrintOp::Kind::Barcode)
                result.append(op.text);
        }
    }
    return result;
}

RecordingBackend::RecordingBackend(QString deviceName, QString pdfFile, std::shared_ptr<RecordingLog> log)
    : m_deviceName(std::move(deviceName)), m_pdfFile(std::move(pdfFile)), m_log(std::move(log))
{}

QSizeF RecordingBackend::pageTwips(PageOrientation orientation) const
{
    // A4 is about 8.27 by 11.69 inches, so 11909 by 16834 twips upright; landscape swaps the two.
    const QSizeF a4 = QPageSize::size(QPageSize::A4, QPageSize::Inch) * 1440;
    return orientation == PageOrientation::Landscape ? a4.transposed() : a4;
}

bool RecordingBackend::beginPage(PageOrientation orientation, bool firstPage, QString *)
{
    if (firstPage) {
        m_log->documents.append({m_deviceName, m_pdfFile, {}, false, false});
        // An index rather than a pointer, since appending another backend's document may move the
        // list's elements.
        m_document = m_log->documents.size() - 1;
    }
    document().pages.append({orientation, {}});
    return true;
}

void RecordingBackend::output(const PrintOp &op)
{
    document().pages.last().ops.append(op);
}

bool RecordingBackend::finishDocument(QString *)
{
    document().ended = true;
    return true;
}

void RecordingBackend::abortDocument()
{
    document().killed = true;
}

std::unique_ptr<Printer> RecordingPrinterFactory::create(const QString &deviceName, const QString &pdfFile)
{
    QString file;
    if (Printer::isPdfDevice(deviceName))
        file = pdfFile.isEmpty() ? Printer::defaultPdfFile() : pdfFile;
    return std::make_unique<Printer>(deviceName, std::make_unique<RecordingBackend>(deviceName, file, m_log));
}
