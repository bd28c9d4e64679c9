#pragma once

#include "platform/print/printfont.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QSizeF>
#include <QString>

enum class PageOrientation
{
    Portrait = 1,
    Landscape = 2
};

// One drawing operation, as the printer hands it to its back end.
struct PrintOp
{
    enum class Kind
    {
        Text,
        Line,
        Box,
        FilledBox,
        Barcode
    };

    Kind kind = Kind::Text;
    double x = 0, y = 0;      // in the caller's scale: a text's top-left, a line's start, a box corner
    double x2 = 0, y2 = 0;    // in the caller's scale: a line's end, the other corner, a text's bottom-right
    QLineF twips;             // the same two points in twips from the printable area's top-left corner
    QString text;             // the text; for a barcode its digits
    QString source;           // the text as printed (a barcode's font string)
    double barcodeModule = 0; // a barcode's narrowest bar, in twips
    QString fontName;         // as the caller named it
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;
    int drawWidth = 1;
};

// Where the pages go: a printer, a PDF file or a recording. Positions in twips.
class PrintBackend
{
public:
    virtual ~PrintBackend() = default;
    // The printable area of a page.
    virtual QSizeF pageTwips(PageOrientation orientation) const = 0;
    // The size of one device dot (the unit of the drawing width).
    virtual double dotTwips() const = 0;
    // Starts a page; the first page of a document starts the document. False on failure.
    virtual bool beginPage(PageOrientation orientation, bool firstPage, QString *error) = 0;
    virtual void output(const PrintOp &op) = 0;
    // Ends the document and hands it over. False on failure.
    virtual bool finishDocument(QString *error) = 0;
    // Drops the document: nothing is printed.
    virtual void abortDocument() = 0;
    virtual QString outputFile() const { return {}; }
    // False when a text is drawn from its top-left alone: the printer then leaves a text's
    // bottom-right at its left edge instead of measuring it.
    virtual bool usesTextExtent() const { return true; }
};

// The printer object of the reports: a twips or user scale, a print position, a font, texts,
// lines and boxes, pages. A document starts with the first output and ends with endDoc(); a
// printer dropped with a document open ends it.
class Printer
{
public:
    using Orientation = PageOrientation;
    enum class Shape
    {
        Line,
        Box,
        FilledBox
    };

    static inline const QString pdfDeviceName = QStringLiteral("PDFCreator");

    // The system printer of that name, or a PDF writer to pdfFile for "PDFCreator"
    // (defaultPdfFile() when none is given).
    static std::unique_ptr<Printer> open(const QString &deviceName, const QString &pdfFile = {});
    static bool isPdfDevice(const QString &deviceName);
    static QString defaultPdfFile();

    Printer(QString deviceName, std::unique_ptr<PrintBackend> backend);
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    QString deviceName() const { return m_deviceName; }
    // The PDF file written; empty for a system printer.
    QString outputFile() const { return m_backend->outputFile(); }

    // Scale: twips from the printable area's top-left unless a user scale is set.
    void setScale(double left, double top, double right, double bottom);
    bool hasUserScale() const { return m_userScale; }
    double scaleLeft() const;
    double scaleTop() const;
    double scaleWidth() const;
    double scaleHeight() const;

    double currentX() const;
    double currentY() const { return m_y; }
    void setCurrentX(double x);
    void setCurrentY(double y) { m_y = y; }

    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name) { m_fontName = name; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double points);
    bool fontBold() const { return m_bold; }
    void setFontBold(bool on) { m_bold = on; }
    bool fontItalic() const { return m_italic; }
    void setFontItalic(bool on) { m_italic = on; }
    bool fontUnderline() const { return m_underline; }
    void setFontUnderline(bool on) { m_underline = on; }

    // A barcode's narrowest bar, in twips, is at least this whatever the font size, which still
    // sets the bars' height: a scanner needs the code's own minimum. 0 leaves it to the font size.
    double minimumBarcodeModule() const { return m_minimumBarcodeModule; }
    void setMinimumBarcodeModule(double twips) { m_minimumBarcodeModule = std::max(0.0, twips); }

    // Line width in device dots.
    int drawWidth() const { return m_drawWidth; }
    void setDrawWidth(int dots) { m_drawWidth = std::max(1, dots); }

    // Takes effect on the page not yet started.
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);

    // Prints the text with its top at the print position, then goes to the start of the next
    // line (CurrentX = ScaleLeft, CurrentY + one line). A text that would run past the bottom of
    // the page starts a new page and is printed at its top.
    void print(const QString &text = {});
    // Prints the text and leaves the position just after it.
    void printInline(const QString &text);
    double textWidth(const QString &text) const;
    double textHeight(const QString &text = {}) const;

    // A line, a box outline or a filled box from (x1, y1) to (x2, y2), in the fore colour unless
    // a colour is given; the print position moves to (x2, y2).
    void line(double x1, double y1, double x2, double y2, Shape shape = Shape::Line,
              std::optional<QColor> color = {});

    // The page being drawn, from 1.
    int page() const { return m_page; }
    void newPage();
    // Ends the document; true when it was handed over (or nothing was printed).
    bool endDoc();
    void killDoc();
    QString errorString() const { return m_error; }

private:
    QSizeF pageTwips() const;
    QPointF toTwips(double x, double y) const;
    bool ensurePage();
    void closeDocument();
    PrintOp makeOp(PrintOp::Kind kind) const;
    void printText(const QString &text, bool newLine);
    std::optional<QSizeF> barcodeSizeTwips(const QString &text) const;
    double barcodeModuleTwips() const;
    double textWidthTwips(const QString &text) const;
    double textHeightTwips(const QString &text) const;

    // The current font as it measures.
    const printfont::Cache::Entry &metrics() const;

    QString m_deviceName;
    std::unique_ptr<PrintBackend> m_backend;
    bool m_userScale = false;
    double m_scaleLeft = 0, m_scaleTop = 0, m_scaleWidth = 1, m_scaleHeight = 1;
    mutable double m_x = 0;
    double m_y = 0;
    // The inline text whose advance is still to be added to m_x.
    struct Advance
    {
        QString text;
        QFontMetricsF metrics;
        double scaleWidth, pageWidth;
    };
    mutable std::optional<Advance> m_advance;
    QString m_fontName = QStringLiteral("Arial");
    double m_fontSize = 10;
    double m_minimumBarcodeModule = 0;
    bool m_bold = false, m_italic = false, m_underline = false;
    QColor m_foreColor = Qt::black;
    int m_drawWidth = 1;
    mutable printfont::Cache m_fonts;
    Orientation m_orientation = Orientation::Portrait;
    Orientation m_pageOrientation = Orientation::Portrait;
    bool m_docOpen = false;
    bool m_pageOpen = false;
    bool m_failed = false;
    int m_page = 1;
    QString m_error;
};

// Makes the printers the program prints on; tests put a recording factory in its place.
class PrinterFactory
{
public:
    virtual ~PrinterFactory() = default;
    virtual std::unique_ptr<Printer> create(const QString &deviceName, const QString &pdfFile = {});
};
