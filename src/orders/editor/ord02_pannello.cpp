#include "orders/editor/ord02.h"

#include "core/orderentry.h"
#include "core/session.h"
#include "orders/editor/orderlinesmodel.h"
#include "platform/ui/gridview.h"

#include <algorithm>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>

// The quick-entry panel beside the editor: opened on a line, placed low on the screen with the
// editor above it, and the line it works on kept in sight.

namespace {

// A window's frame around its client area; before the window system drew it, the given one.
QMargins cornice(const QWidget *w, const QMargins &otherwise)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    if (frame == client)
        return otherwise;
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

QWidget *ord02::apriPannello(const QString &codeName, qint32 riga)
{
    if (!m_s.windows().ensureAvailable(codeName, m_s.messages()))
        return nullptr;
    QWidget *pannello = caricaPerOrdine(m_s.windows(), codeName, m_ordine->chiave());
    if (!pannello)
        return nullptr;
    m_rigaInLavoro = riga;
    if (m_pannello != pannello) {
        m_pannello = pannello;
        // A widget's guarded pointers clear only after its destroyed signal.
        connect(pannello, &QObject::destroyed, this, [this] {
            m_pannello = nullptr;
            ripristinaPosto();
        });
    }
    // Placed before it shows (no jump), then again with the frame the window system gave it.
    faiPosto(pannello);
    m_s.windows().show(codeName);
    faiPosto(pannello);
    return pannello;
}

void ord02::faiPosto(QWidget *pannello)
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    ripristinaPosto();
    const QRect area = screen->availableGeometry();
    // A frame the window system has not drawn yet is taken as like the editor's.
    const QMargins me = cornice(this, {0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0});
    const QMargins mp = cornice(pannello, me);
    const QSize panel = pannello->size().grownBy(mp);
    const int panelTop = std::max(area.top(), area.bottom() + 1 - panel.height());
    pannello->move(std::max(area.left(), area.center().x() - panel.width() / 2), panelTop);

    const QSize editor = size().grownBy(me);
    if (frameGeometry().top() + editor.height() <= panelTop && frameGeometry().top() >= area.top())
        return;
    // A screen too low for both: the editor goes to the top and its grid gives up its last rows,
    // so that the editor ends above the panel and the clerk sees the totals and the buttons
    // below the grid while entering.
    setCentreOnActivate(false);
    move(std::max(area.left(), area.center().x() - editor.width() / 2), area.top());
    const int editorBottom = area.top() + editor.height();
    const int headerAndRow =
        flex1->horizontalHeader()->height() + flex1->verticalHeader()->defaultSectionSize();
    accorciaGriglia(std::clamp(editorBottom - panelTop, 0, std::max(0, flex1->height() - headerAndRow)));
    mostraRigaInLavoro();
}

void ord02::accorciaGriglia(int pixels)
{
    const int below = flex1->geometry().bottom();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != flex1 && child->geometry().top() > below)
            child->move(child->x(), child->y() - pixels);
    }
    flex1->resize(flex1->width(), flex1->height() - pixels);
    resize(width(), height() - pixels);
    m_accorciata += pixels;
}

void ord02::ripristinaPosto()
{
    accorciaGriglia(-m_accorciata);
    // The panel gone: the editor takes its own place again.
    if (!m_pannello && !centreOnActivate()) {
        setCentreOnActivate(true);
        centre();
    }
}

void ord02::mostraRigaInLavoro()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    int row = rows - 1;
    for (int r = 0; m_rigaInLavoro != 0 && r < rows; ++r) {
        if (m_model->bns(r) == m_rigaInLavoro)
            row = r;
    }
    const QModelIndex index = m_model->index(row, 0);
    // Already in sight: the view lays the rows out when it next paints. Asked of the row header,
    // which follows the rows at once; the view would lay everything out first.
    const QHeaderView *righe = flex1->verticalHeader();
    const int top = righe->sectionViewportPosition(row);
    if (top >= 0 && top + righe->sectionSize(row) <= flex1->viewport()->height())
        return;
    // The scroll range follows the rows read just now only after a layout.
    flex1->doItemsLayout();
    flex1->scrollTo(index);
}
