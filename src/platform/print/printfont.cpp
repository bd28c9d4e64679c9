/*
 * Builds fonts whose pixel size is their height in twips, so that their metrics give twips
 * directly, and derives the barcode's measures from the same point size. Cache::font() keeps the
 * built fonts with their metrics, trying the last one used before searching the list.
 */
#include "platform/print/printfont.h"

#include <algorithm>
#include <cmath>
#include <QHash>

namespace printfont {

QString family(const QString &name)
{
    static const QHash<QString, QString> twins = {
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
    };
    const QString key = name.trimmed().toLower();
    if (isBarcode(key))
        return QStringLiteral("DejaVu Sans"); // for texts the barcode font cannot draw
    // The lookup ignores case, but an unlisted name goes on with its own spelling, only trimmed.
    return twins.value(key, name.trimmed());
}

bool isBarcode(const QString &name)
{
    return name.trimmed().compare(barcodeFontName, Qt::CaseInsensitive) == 0;
}

QFont font(const QString &name, double points, bool bold, bool italic, bool underline)
{
    QFont f(family(name));
    // 10 points become 200 pixels; the lower bound of 1 is there because Qt does not accept a
    // pixel size of zero.
    f.setPixelSize(std::max(1, int(std::lround(points * 20))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Unhinted, so that measured and drawn widths agree whatever the device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double barcodeModule(double points)
{
    // 30 points make an em of 600 twips and so a module of 18.
    return points * 20 * 0.03;
}

double barcodeHeight(double points)
{
    return points * 20;
}

QFont barcodeDigitFont(double digitBoxHeight)
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setPixelSize(std::max(1, int(std::lround(digitBoxHeight * 0.95))));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const Cache::Entry &Cache::font(const QString &name, double points, bool bold, bool italic, bool underline)
{
    // Names are compared exactly here, so two spellings of one font get an entry each.
    const auto same = [&](const Entry *e) {
        return e->size == points && e->bold == bold && e->italic == italic && e->underline == underline &&
               e->name == name;
    };
    if (m_last && same(m_last))
        return *m_last;
    for (const auto &e : m_entries)
        if (same(e.get()))
            return *(m_last = e.get());
    // A report uses a handful of fonts: a longer list means one that keeps making new ones.
    if (m_entries.size() >= 16)
        m_entries.clear();
    // After a clear m_last points to a freed entry; it must not be read before the return below
    // sets it again.
    const QFont f = printfont::font(name, points, bold, italic, underline);
    const QFontMetricsF metrics(f);
    m_entries.push_back(std::make_unique<Entry>(Entry{name, points, bold, italic, underline, isBarcode(name),
                                                      f, metrics, metrics.horizontalAdvance(u' ')}));
    return *(m_last = m_entries.back().get());
}

} // namespace printfont
