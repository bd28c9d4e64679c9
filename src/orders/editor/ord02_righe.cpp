#include "orders/editor/ord02.h"

#include "core/session.h"
#include "database/unita.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/quantita.h"
#include "platform/ui/gridview.h"

#include <algorithm>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyle>

// The editor's grid: the lines it reads (a page, a search), the changes of its cells written to
// the store, a line deleted, the totals below it and the widths of its columns.

bool ord02::accettata(const std::function<void()> &cambia)
{
    try {
        cambia();
        return true;
    } catch (const orders::Refused &refused) {
        quanw->clear();
        rileggi();
        m_s.messages().inform(QString::fromUtf8(refused.what()), msg::Icon::Exclamation);
        return false;
    }
}

std::optional<Currency> ord02::cambiaCella(int row, int column, const QString &value, CambioRiga cambia)
{
    m_s.numero_riga = m_model->bns(row);
    std::optional<Currency> totrig;
    if (!accettata([&] {
            totrig = cambia(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine, m_s.numero_riga, value);
        }))
        return std::nullopt;
    // The cell shows what is stored: a write the database refuses leaves it as it was (the
    // refusal reaches the clerk through the handler's guard), a line gone is told.
    if (!totrig) {
        m_s.messages().inform(
            QStringLiteral("La riga %1 non è più nell'ordine: non è stata cambiata.").arg(m_s.numero_riga),
            msg::Icon::Exclamation);
        rileggi();
        return std::nullopt;
    }
    m_model->setCellValue(row, column, value);
    return totrig;
}

void ord02::apriRighe(const orders::LineQuery &query)
{
    m_query = query;
    m_model->setRows(orders::readLines(m_s.dati, m_query));
}

void ord02::rileggi()
{
    apriRighe(m_query);
}

void ord02::mostraTotali(const std::optional<orders::OrderTotals> &totals)
{
    // An order without lines totals zero (never the totals of its lines gone, or of another order).
    const orders::OrderTotals shown = totals.value_or(orders::OrderTotals{});
    const orders::TotalTexts t = orders::totalTexts(shown);
    // The print's total, to the cent the box shows.
    m_totaleOrdine = shown.totale.roundTo(2);
    txttiva->setText(t.txttiva);
    txttot->setText(t.txttot);
    txtimp->setText(t.txtimp);
    totcow->setText(t.totcow);
    artiw->setText(t.artiw);
}

void ord02::caltot()
{
    const QScopedValueRollback<bool> proprio(m_scrivo, true);
    const auto totals =
        orders::totalizza(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine, orders::TotalMode::Full);
    rileggi();
    mostraTotali(totals);
}

void ord02::aggiornaRighe(qint32 daRiga)
{
    // The writer kept the header's totals: the grid reads only the page it named, the boxes take
    // the totals, and nothing runs over the whole order.
    const qint32 anno = m_ordine->anno_ordine;
    const qint32 numero = m_ordine->numero_ordine;
    const auto pagina = orders::LineQuery::fromLine(anno, numero, m_s.prima_riga);
    // The page shown, laid out as read: only the lines written are read again.
    const bool soloScritte = daRiga > 0 && daRiga >= m_s.prima_riga && m_query == pagina &&
                             m_model->isLaidOut() && !m_model->hasChangedCells();
    if (soloScritte)
        m_model->replaceFrom(daRiga,
                             orders::readLines(m_s.dati, orders::LineQuery::fromLine(anno, numero, daRiga)));
    else
        apriRighe(pagina);
    mostraTotali(orders::totaliOrdine(m_s.dati, anno, numero));
    if (!soloScritte)
        vedo();
}

void ord02::caltot2()
{
    const QScopedValueRollback<bool> proprio(m_scrivo, true);
    mostraTotali(orders::totalizza(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine,
                                   orders::TotalMode::GridChange));
}

void ord02::vedo()
{
    flex1->layColumns();
    adattaColonne();
    m_model->vedo();
}

// The columns of set width (the line up to "Totale" and the group) keep it; the trailing columns
// of the grid's default width share what is left, so that no column needs a horizontal scroll.
void ord02::adattaColonne()
{
    // The grid's own size (it is laid out before the window shows) less its frame and the
    // vertical scroll bar a long order needs.
    const int available = flex1->width() - 2 * flex1->frameWidth() -
                          flex1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, flex1);
    int fixedWidth = 0;
    QList<int> free;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (flex1->isColumnHidden(c))
            continue;
        if (m_model->headerData(c, Qt::Horizontal, ui::WidthRole).toInt() > 0)
            fixedWidth += flex1->columnWidth(c);
        else
            free << c;
    }
    if (free.isEmpty())
        return;
    const int rest = std::max(0, available - fixedWidth);
    flex1->horizontalHeader()->setMinimumSectionSize(1);
    for (int i = 0; i < free.size(); ++i)
        flex1->setColumnWidth(free.at(i), rest / int(free.size()) + (i < rest % free.size() ? 1 : 0));
}

void ord02::passoUnita(int row)
{
    const QString unit = unita::seguente(m_model->cellText(row, OrderLinesModel::UM));
    const QScopedValueRollback<bool> proprio(m_scrivo, true);
    const std::optional<Currency> totrig = cambiaCella(row, OrderLinesModel::UM, unit, &orders::cambiaUnita);
    if (!totrig)
        return;
    // The total cell shows the new total only where one was computed: a line with a pack.
    if (unit != QLatin1String("  ") && m_model->rows()[size_t(row)].imb.toDouble() > 0)
        m_model->setCellValue(row, OrderLinesModel::Totale, totrig->toDouble());
    caltot2();
}

void ord02::quantitaCambiata(const QString &text)
{
    if (text.isEmpty() || m_rigaGriglia <= 0 || m_rigaGriglia > m_model->rowCount())
        return;
    const int row = m_rigaGriglia - 1;
    const QScopedValueRollback<bool> proprio(m_scrivo, true);
    const std::optional<Currency> totrig =
        cambiaCella(row, OrderLinesModel::Colli, text, &orders::cambiaQuantita);
    if (!totrig)
        return;
    m_model->setCellValue(row, OrderLinesModel::Totale, totrig->toDouble());
    if (const auto quantita = orders::quantitaIntera(text); quantita && *quantita != 0)
        m_model->setCellValue(row, OrderLinesModel::Pezzi,
                              orders::pezziRiga(*quantita, m_model->rows()[size_t(row)].imb.toDouble()));
    caltot2();
}

void ord02::eliminaRigaCorrente()
{
    const QModelIndex current = flex1->currentIndex();
    if (!current.isValid())
        return;
    m_rigaGriglia = current.row() + 1;
    m_s.numero_riga = m_model->bns(current.row());
    const QScopedValueRollback<bool> proprio(m_scrivo, true);
    // The grid's own edit: a cancelled order's line goes too; a line already sent stays.
    bool eliminata = false;
    if (!accettata([&] {
            eliminata = orders::eliminaRiga(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine,
                                            m_s.numero_riga, orders::Eliminazione::DallaGriglia);
        }) ||
        !eliminata)
        return;
    quanw->clear();
    caltot2();
    m_model->removeLine(current.row());
    // The last waiting line gone, an order whose other lines went is closed.
    mostraStato();
}

void ord02::scorri(bool avanti)
{
    const qint32 anno = m_ordine->anno_ordine;
    const qint32 numero = m_ordine->numero_ordine;
    m_s.prima_riga = avanti ? orders::paginaAvanti(m_s.dati, anno, numero, m_s.prima_riga)
                            : orders::paginaIndietro(m_s.dati, anno, numero, m_s.prima_riga);
    apriRighe(orders::LineQuery::fromLine(anno, numero, m_s.prima_riga));
    vedo();
}

void ord02::cercaEan(const QString &text)
{
    apriRighe(orders::LineQuery::barcode(m_ordine->anno_ordine, m_ordine->numero_ordine, text));
}

void ord02::cercaDescrizione(const QString &text)
{
    apriRighe(orders::LineQuery::description(m_ordine->anno_ordine, m_ordine->numero_ordine, text));
    vedo();
}
