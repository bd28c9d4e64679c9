#pragma once

#include "platform/print/printer.h"
#include "platform/print/printfont.h"

#include <optional>
#include <QPainter>

class PdfSink;
class QPagedPaintDevice;
class QPrinter;

// Draws the pages with QPainter on a system printer (native format) or into a PDF file.
class PaintBackend : public PrintBackend
{
public:
    static std::unique_ptr<PaintBackend> forPrinter(const QString &printerName);
    static std::unique_ptr<PaintBackend> forPdf(const QString &fileName);
    ~PaintBackend() override;

    QSizeF pageTwips(PageOrientation orientation) const override;
    double dotTwips() const override;
    bool beginPage(PageOrientation orientation, bool firstPage, QString *error) override;
    void output(const PrintOp &op) override;
    bool finishDocument(QString *error) override;
    void abortDocument() override;
    QString outputFile() const override { return m_file; }
    bool usesTextExtent() const override { return false; }

private:
    PaintBackend(std::unique_ptr<QPagedPaintDevice> device, QPrinter *printer, QString file,
                 double dotsPerInch);
    // "Impossibile scrivere il file NAME" and the cause the file met (a full disk), when known.
    QString notWritten() const;
    void drawText(const PrintOp &op);
    void drawBarcode(const PrintOp &op);

    // The printable areas of both orientations, asked for at every point drawn.
    mutable std::optional<QSizeF> m_pageTwips[2];
    std::unique_ptr<QPagedPaintDevice> m_device;
    QPrinter *m_printer = nullptr;      // m_device, when it is a system printer
    std::unique_ptr<PdfSink> m_pdfFile; // what a PDF writer writes into
    QString m_file;
    double m_dotsPerInch;
    QPainter m_painter;
    printfont::Cache m_fonts;
    QPen m_pen{Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin};
    std::optional<QFont> m_painterFont; // the font last given to the painter
};
