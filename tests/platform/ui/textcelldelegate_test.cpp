#include "platform/ui/gridview.h"
#include "platform/ui/textcelldelegate.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

struct Cella
{
    const char *caso;
    QString testo;
    Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter;
    QColor colore = {};
    QColor sfondo = {};
    bool grassetto = false;
};

// The cells a grid of the program shows: texts and right-aligned numbers, coloured, in bold, on a
// coloured ground, cut where the column is too narrow; and those the default delegate paints alone.
const QList<Cella> &celle()
{
    static const QList<Cella> t = {
        {"testo", QStringLiteral("PASTA DI SEMOLA")},
        {"accenti", QStringLiteral("CAFFÈ MACINATO € 2,50 àèéìòù")},
        {"numero", QStringLiteral("1.250,75"), Qt::AlignRight | Qt::AlignVCenter},
        {"numero rosso grassetto", QStringLiteral("12"), Qt::AlignRight | Qt::AlignVCenter, Qt::red,
         Qt::yellow, true},
        {"testo rosso grassetto",
         QStringLiteral("OLIO EXTRAVERGINE"),
         Qt::AlignLeft | Qt::AlignVCenter,
         Qt::red,
         {},
         true},
        {"offerta blu", QStringLiteral("0,99"), Qt::AlignRight | Qt::AlignVCenter, QColor(0, 0, 255)},
        {"offerta verde",
         QStringLiteral("BISCOTTI"),
         Qt::AlignLeft | Qt::AlignVCenter,
         QColor(0, 168, 0),
         {},
         true},
        {"testo lungo", QStringLiteral("DESCRIZIONE MOLTO LUNGA DI UN ARTICOLO CHE NON ENTRA NELLA COLONNA")},
        {"numero lungo", QStringLiteral("123.456.789.012,3456"), Qt::AlignRight | Qt::AlignVCenter},
        {"grassetto lungo",
         QStringLiteral("DESCRIZIONE LUNGA IN GRASSETTO CHE NON ENTRA"),
         Qt::AlignLeft | Qt::AlignVCenter,
         Qt::red,
         {},
         true},
        {"centrato", QStringLiteral("PZ"), Qt::AlignCenter},
        {"in alto", QStringLiteral("CT"), Qt::AlignLeft | Qt::AlignTop},
        {"vuota", QString()},
        {"spazi in coda", QStringLiteral("ABC   "), Qt::AlignRight | Qt::AlignVCenter},
        {"due righe", QStringLiteral("PRIMA\nSECONDA")},
    };
    return t;
}

// One cell per row, in a column as wide as the grid shows it.
QStandardItemModel *modello(QObject *parent)
{
    auto *m = new QStandardItemModel(0, 2, parent);
    for (const Cella &c : celle()) {
        auto *item = new QStandardItem(c.testo);
        item->setTextAlignment(c.allineamento);
        if (c.colore.isValid())
            item->setForeground(c.colore);
        if (c.sfondo.isValid())
            item->setBackground(c.sfondo);
        if (c.grassetto) {
            QFont f;
            f.setBold(true);
            item->setFont(f);
        }
        auto *spunta = new QStandardItem(QStringLiteral("SPUNTA"));
        spunta->setCheckable(true);
        m->appendRow({item, spunta});
    }
    return m;
}

// The grid painted by the given delegate (none: Qt's default), with the current cell selected, in
// a window that has the focus or not.
struct Dipinta
{
    QImage immagine;
    QList<QRect> righe;
};

Dipinta dipinta(QAbstractItemDelegate *delegate, int altezzaRiga, int larghezza, bool attiva)
{
    QWidget finestra;
    auto *grid = new ui::GridView(&finestra);
    QStandardItemModel *m = modello(grid);
    grid->setModel(m);
    if (delegate) {
        delegate->setParent(grid);
        grid->setItemDelegate(delegate);
    }
    grid->verticalHeader()->setDefaultSectionSize(altezzaRiga);
    grid->setColumnWidth(0, larghezza);
    grid->setColumnWidth(1, 80);
    grid->resize(larghezza + 120, altezzaRiga * int(celle().size()) + 60);
    finestra.resize(grid->size());
    grid->setCurrentIndex(m->index(2, 0));
    if (attiva) {
        finestra.show();
        QApplication::setActiveWindow(&finestra);
        grid->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&finestra));
    }
    Dipinta out{grid->viewport()->grab().toImage(), {}};
    for (int r = 0; r < m->rowCount(); ++r)
        out.righe << QRect(0, grid->rowViewportPosition(r), out.immagine.width(), grid->rowHeight(r));
    return out;
}

// The light delegate paints every cell as Qt's default one does, pixel by pixel: rows lower and
// taller than a text line, columns that cut the texts or not, the current cell selected with and
// without the window's focus.
TEST(TextCellDelegate, PaintsEveryCellAsTheDefaultDelegate)
{
    for (const int altezza : {16, 30})
        for (const int larghezza : {90, 400})
            for (const bool attiva : {false, true}) {
                const Dipinta d = dipinta(nullptr, altezza, larghezza, attiva);
                const QImage &qt = d.immagine;
                const QImage leggero = dipinta(new ui::TextCellDelegate, altezza, larghezza, attiva).immagine;
                ASSERT_EQ(qt.size(), leggero.size());
                for (int r = 0; r < int(celle().size()); ++r) {
                    const QRect &riga = d.righe[r];
                    EXPECT_EQ(qt.copy(riga), leggero.copy(riga))
                        << celle()[r].caso << ", righe alte " << altezza << ", colonna larga " << larghezza
                        << (attiva ? ", finestra attiva" : "");
                }
            }
}

// A tree of groups painted by the given delegate (none: Qt's default), a group open and one
// current.
QImage albero(QAbstractItemDelegate *delegate, bool attiva)
{
    QTreeView tree;
    QStandardItemModel m;
    for (int g = 1; g <= 12; ++g) {
        auto *gruppo = new QStandardItem(QStringLiteral("GRUPPO %1").arg(g));
        for (const QString &sotto : {QStringLiteral("SOTTOGRUPPO"), QStringLiteral("CAFFÈ E TÈ")})
            gruppo->appendRow(new QStandardItem(sotto));
        m.appendRow(gruppo);
    }
    tree.setModel(&m);
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    if (delegate) {
        delegate->setParent(&tree);
        tree.setItemDelegate(delegate);
    }
    tree.resize(200, 300);
    tree.expand(m.index(1, 0));
    tree.setCurrentIndex(m.index(3, 0));
    if (attiva) {
        tree.show();
        QApplication::setActiveWindow(&tree);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
    }
    return tree.viewport()->grab().toImage();
}

// The group tree's names too, with the focus and without.
TEST(TextCellDelegate, PaintsATreeAsTheDefaultDelegate)
{
    for (const bool attiva : {false, true})
        EXPECT_EQ(albero(new ui::TextCellDelegate, attiva), albero(nullptr, attiva)) << attiva;
}

} // namespace
