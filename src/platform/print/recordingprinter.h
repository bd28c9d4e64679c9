#pragma once

#include "platform/print/printer.h"

#include <QList>
#include <QStringList>

// A printer that keeps what is printed instead of printing it, for tests.

struct RecordedPage
{
    PageOrientation orientation = PageOrientation::Portrait;
    QList<PrintOp> ops;
};

struct RecordedDocument
{
    QString deviceName;
    QString pdfFile; // for "PDFCreator": the file it would write
    QList<RecordedPage> pages;
    bool ended = false;  // handed over by endDoc()
    bool killed = false; // dropped by killDoc()

    // The texts of every page, in order (barcodes give their digits).
    QStringList texts() const;
};

// The documents of every printer made on it, in the order they were started.
struct RecordingLog
{
    QList<RecordedDocument> documents;
};

// Pages of A4 without margins, 600 dots per inch.
class RecordingBackend : public PrintBackend
{
public:
    RecordingBackend(QString deviceName, QString pdfFile, std::shared_ptr<RecordingLog> log);

    QSizeF pageTwips(PageOrientation orientation) const override;
    double dotTwips() const override { return 1440.0 / 600; }
    bool beginPage(PageOrientation orientation, bool firstPage, QString *error) override;
    void output(const PrintOp &op) override;
    bool finishDocument(QString *error) override;
    void abortDocument() override;
    QString outputFile() const override { return m_pdfFile; }

private:
    RecordedDocument &document() { return m_log->documents[m_document]; }

    QString m_deviceName;
    QString m_pdfFile;
    std::shared_ptr<RecordingLog> m_log;
    qsizetype m_document = -1;
};

class RecordingPrinterFactory : public PrinterFactory
{
public:
    std::unique_ptr<Printer> create(const QString &deviceName, const QString &pdfFile = {}) override;

    const QList<RecordedDocument> &documents() const { return m_log->documents; }
    std::shared_ptr<RecordingLog> log() const { return m_log; }

private:
    std::shared_ptr<RecordingLog> m_log = std::make_shared<RecordingLog>();
};
