#pragma once

#include "support/controls.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QStringList>
#include <string>
#include <vector>

// Descriptions as the distributor and the shop write them, and description searches as the
// clerk types them: case is ignored for accented letters as for plain ones; accents, and the
// apostrophe the distributor writes for one, still count; wildcards are plain characters.
// Every description a search finds sorts at or after the typed text, so the windows that list
// "from the text on, containing it" find the same.
namespace ricercaitaliana {

inline const QStringList descrizioni = {QStringLiteral("CAFFÈ MOKA 250G"),  QStringLiteral("Caffè d'orzo"),
                                        QStringLiteral("CAFFE' ARABICA"),   QStringLiteral("PERÒ BISCOTTI"),
                                        QStringLiteral("SCONTO 50% LATTE"), QStringLiteral("PASTA A_B"),
                                        QStringLiteral("PASTA AXB")};

// A text typed in a search box and the descriptions it finds, in name order.
struct Caso
{
    QString digitato;
    QStringList trovate;
};

inline const std::vector<Caso> casi = {
    {QStringLiteral("caffè"), {QStringLiteral("CAFFÈ MOKA 250G"), QStringLiteral("Caffè d'orzo")}},
    {QStringLiteral("Caffè moka"), {QStringLiteral("CAFFÈ MOKA 250G")}},
    {QStringLiteral("CAFFÈ"), {QStringLiteral("CAFFÈ MOKA 250G"), QStringLiteral("Caffè d'orzo")}},
    {QStringLiteral("però"), {QStringLiteral("PERÒ BISCOTTI")}},
    {QStringLiteral("caff"),
     {QStringLiteral("CAFFE' ARABICA"), QStringLiteral("CAFFÈ MOKA 250G"), QStringLiteral("Caffè d'orzo")}},
    {QStringLiteral("caffe"), {QStringLiteral("CAFFE' ARABICA")}},
    {QStringLiteral("%"), {QStringLiteral("SCONTO 50% LATTE")}},
    {QStringLiteral("_"), {QStringLiteral("PASTA A_B")}},
};

// A typed text and the first description of a list that starts from it in description order
// (which keeps "CAFFÈ" before "Caffè": the list starts where the first of them stands).
struct Inizio
{
    QString digitato;
    QString prima;
};

inline const std::vector<Inizio> inizi = {
    {QStringLiteral("caffè"), QStringLiteral("CAFFÈ MOKA 250G")},
    {QStringLiteral("CAFFÈ"), QStringLiteral("CAFFÈ MOKA 250G")},
    {QStringLiteral("però"), QStringLiteral("PERÒ BISCOTTI")},
    {QStringLiteral("caffe'"), QStringLiteral("CAFFE' ARABICA")},
};

// Descriptions read from a grid, trimmed, in name order, to compare with a case's.
inline std::string inOrdine(QStringList lette)
{
    for (QString &d : lette)
        d = d.trimmed();
    std::sort(lette.begin(), lette.end());
    return lette.join(QStringLiteral(" | ")).toStdString();
}

// The descriptions a grid shows in a column, every row fetched, in name order.
inline std::string inOrdine(QAbstractItemModel &griglia, int colonna)
{
    while (griglia.canFetchMore({}))
        griglia.fetchMore({});
    QStringList lette;
    for (int r = 0; r < griglia.rowCount(); ++r)
        lette << griglia.index(r, colonna).data().toString();
    return inOrdine(lette);
}

// Types each case into the window's box `casella` (then Enter, when `invio`) and compares the
// descriptions the grid shows in `colonna` with the case's.
inline void cercaOgniCaso(QWidget &finestra, const char *casella, QAbstractItemModel &griglia, int colonna,
                          bool invio)
{
    for (const Caso &c : casi) {
        controls::type(finestra, casella, c.digitato);
        if (invio)
            QTest::keyClick(finestra.findChild<QLineEdit *>(QLatin1String(casella)), Qt::Key_Return);
        EXPECT_EQ(inOrdine(griglia, colonna), inOrdine(c.trovate))
            << (invio ? "Enter after " : "typed ") << c.digitato.toStdString();
    }
}

// Types each text of `inizi` into the box and reads the first description the list then shows.
inline void cercaOgniInizio(QWidget &finestra, const char *casella, QAbstractItemModel &griglia, int colonna)
{
    for (const Inizio &c : inizi) {
        controls::type(finestra, casella, c.digitato);
        ASSERT_GT(griglia.rowCount(), 0) << c.digitato.toStdString();
        EXPECT_EQ(griglia.index(0, colonna).data().toString().trimmed().toStdString(), c.prima.toStdString())
            << c.digitato.toStdString();
    }
}

} // namespace ricercaitaliana
