#pragma once

#include <memory>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <vector>

// The fonts the reports name, mapped to the installed metric twins, and the size of the
// barcode font's drawing. Sizes in twips (1440 per inch, 20 per point).
namespace printfont {

inline const QString barcodeFontName = QStringLiteral("Code EAN13");

// The installed family for a font name ("Arial" -> "Liberation Sans"); other names as given.
QString family(const QString &name);

bool isBarcode(const QString &name);

// The font at its size in points, with its pixel size in twips.
QFont font(const QString &name, double points, bool bold = false, bool italic = false,
           bool underline = false);

// The barcode font: a module of 0.03 em, the whole drawing one em high.
double barcodeModule(double points);
double barcodeHeight(double points);

// The font of the digits under the bars.
QFont barcodeDigitFont(double digitBoxHeight);

// The fonts a report keeps switching between, each made once: a row of a table changes size and
// weight several times, and a font made anew looks up its face again.
class Cache
{
public:
    struct Entry
    {
        QString name;
        double size = 0;
        bool bold = false, italic = false, underline = false;
        bool barcode = false; // named after the barcode font
        QFont font;
        QFontMetricsF metrics;
        double blank = 0; // the advance of a blank
    };

    // Valid until the next call.
    const Entry &font(const QString &name, double points, bool bold, bool italic, bool underline);

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
    Entry *m_last = nullptr;
};

} // namespace printfont
