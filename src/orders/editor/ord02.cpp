#include "orders/editor/ord02.h"

#include "core/orderentry.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/editor/orderexport.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/editor/orderprint.h"
#include "orders/intestazione.h"
#include "orders/linetotal.h"
#include "orders/lists/ord01.h"
#include "orders/orderstore.h"
#include "orders/quantita.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "platform/ui/gridview.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTableView>

namespace {

using ui::Kind;

const ui::Table &controlliOrd02()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 120, 150, 700, 255, "Numero"},
        {"numerw", Kind::Edit, 840, 120, 1000, 315, "", nullptr, ui::ReadOnly},
        {"Label2", Kind::Label, 1980, 150, 500, 255, "Data"},
        {"dataw", Kind::Edit, 2520, 120, 1300, 315, "", nullptr, ui::ReadOnly},
        {"Label12", Kind::Label, 120, 570, 700, 255, "Stato"},
        {"statow", Kind::Edit, 840, 540, 2980, 315, "", nullptr, ui::ReadOnly},
        {"Label3", Kind::Label, 3900, 150, 1350, 255, "Cliente/Socio"},
        {"DBCombo1", Kind::Combo, 5250, 120, 4500, 315, "", nullptr, ui::Editable},
        {"codcliw", Kind::Edit, 9840, 120, 900, 315, "", nullptr, ui::ReadOnly},
        {"Label4", Kind::Label, 3900, 570, 1350, 255, "Sede Consegna"},
        {"DBCombo2", Kind::Combo, 5250, 540, 4500, 315},
        {"codsedw", Kind::Edit, 9840, 540, 900, 315, "", nullptr, ui::ReadOnly},
        {"Label5", Kind::Label, 10850, 150, 1950, 255, "Ricerca per Ean"},
        {"codw", Kind::Edit, 12850, 120, 2030, 315, "", nullptr, ui::None, 13},
        {"Label6", Kind::Label, 10850, 570, 1950, 255, "Ricerca x Descrizione"},
        {"ricw", Kind::Edit, 12850, 540, 2030, 315},
        {"flex1", Kind::Grid, 120, 1000, 14880, 6000},
        {"Frame1", Kind::Group, 120, 7100, 2200, 800, "Inserire la quantita"},
        {"quanw", Kind::Edit, 240, 330, 1700, 315, "", "Frame1"},
        {"Label7", Kind::Label, 2500, 7100, 1300, 255, "  Imponibile"},
        {"txtimp", Kind::Edit, 2500, 7380, 1500, 315},
        {"Label8", Kind::Label, 4100, 7100, 1300, 255, "  Imposta"},
        {"txttiva", Kind::Edit, 4100, 7380, 1500, 315},
        {"Label9", Kind::Label, 5700, 7100, 1300, 255, "  Totale"},
        {"txttot", Kind::Edit, 5700, 7380, 1500, 315},
        {"Label10", Kind::Label, 7300, 7100, 1300, 255, " Totale colli"},
        {"totcow", Kind::Edit, 7300, 7380, 1300, 315},
        {"Label11", Kind::Label, 8700, 7100, 1000, 255, "Articoli"},
        {"artiw", Kind::Edit, 8700, 7380, 1000, 315, "", nullptr, ui::ReadOnly},
        {"Command8", Kind::Button, 13540, 7150, 600, 495, "", nullptr, ui::None, 0, "Scorrimento indietro"},
        {"Command3", Kind::Button, 14280, 7150, 600, 495, "", nullptr, ui::None, 0, "Scorrimento avanti"},
        {"Command1", Kind::Button, 120, 8280, 1455, 495, "Listino", nullptr, ui::None, 0,
         "Inserimento Articoli Con Ricerca"},
        {"Command5", Kind::Button, 1700, 8280, 1900, 495, "Inserimento Veloce"},
        {"Command6", Kind::Button, 3720, 8280, 1455, 495, "Elimina Ordine", nullptr, ui::None, 0,
         "Cancella ordine"},
        {"Command7", Kind::Button, 5300, 8280, 1455, 495, "Visualizza", nullptr, ui::None, 0,
         "Visualizza Ordine"},
        {"Command4", Kind::Button, 6880, 8280, 1455, 495, "Stampa", nullptr, ui::None, 0, "Stampa ordine"},
        {"Command9", Kind::Button, 8460, 8280, 1455, 495, "Esporta", nullptr, ui::None, 0,
         "Esporta Ordine in formato EXCEL"},
        {"Command2", Kind::Button, 13425, 8280, 1455, 495, "Uscita", nullptr, ui::None, 0,
         "Uscita programma"},
    };
    return table;
}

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

ord02::ord02(Session &session, QWidget *parent)
    : Form(win::ord02, session.messages(), parent), m_s(session), m_handOver(&session.orderHandOver())
{
    costruisci();
    riempiElenchi();
    carica();
    // Another window made another order current: the editor shows that one. A new order it
    // showed without lines goes, as when the editor closes on it.
    on(&session.orderHandOver(), &CurrentOrderHandOver::currentOrderChanged,
       [this](qint32, qint32, QObject *by) {
           // Its own writes aside: the order it deletes goes current no more, and it closes.
           if (by == this || m_scrivo)
               return;
           lasciaOrdineVuoto();
           carica();
       });
    // A list opened by "Listino" closed.
    on(&session.links(), &WindowLinks::listinoChiuso, [this] { ripristinaListino(); });
    // Another window wrote lines of this order.
    on(&session.orderHandOver(), &CurrentOrderHandOver::linesChanged,
       [this](qint32 anno, qint32 numero, qint32 daRiga) {
           // The editor's own writes: its grid and boxes follow them there.
           const bool ogniOrdine = anno == 0 && numero == 0;
           if (m_scrivo ||
               (!ogniOrdine && (anno != m_ordine->anno_ordine || numero != m_ordine->numero_ordine)))
               return;
           aggiornaRighe(daRiga);
           // The line the panel wrote stays in sight; later entries go at the end.
           if (m_pannello) {
               mostraRigaInLavoro();
               m_rigaInLavoro = 0;
           }
       });
    // The order was marked as sent meanwhile (a sending), or reactivated: it takes new lines from
    // here only while it is still to send.
    on(&session.orderHandOver(), &CurrentOrderHandOver::orderWritten, [this](qint32 anno, qint32 numero) {
        if (m_scrivo || anno != m_ordine->anno_ordine || numero != m_ordine->numero_ordine)
            return;
        mostraStato();
        aggiornaRighe();
    });
    // The order was deleted elsewhere (a range deletion): the editor says so and closes, never
    // left on an order that is gone.
    on(&session.orderHandOver(), &CurrentOrderHandOver::orderDeleted, [this](qint32 anno, qint32 numero) {
        if (m_scrivo || anno != m_ordine->anno_ordine || numero != m_ordine->numero_ordine)
            return;
        Session &s = m_s;
        s.windows().unload(win::ord02);
        s.messages().inform(
            QStringLiteral("L'ordine %1/%2 è stato eliminato: la finestra si chiude.").arg(numero).arg(anno),
            msg::Icon::Information);
    });
}

ord02::~ord02()
{
    // Deleted without closing: the hold goes. The session may be gone by a deferred deletion.
    if (m_handOver)
        m_handOver->dimentica(this);
}

void ord02::costruisci()
{
    setWindowTitle(QStringLiteral("Gestione Ordini "));
    // Fits a screen 1024 pixels wide with its frame.
    setClientTwips(15120, 9180);
    setCentreOnActivate(true);

    const ui::Controls &c = declare(controlliOrd02());
    numerw = c.get<QLineEdit>("numerw");
    statow = c.get<QLineEdit>("statow");
    dataw = c.get<QLineEdit>("dataw");
    DBCombo1 = c.get<QComboBox>("DBCombo1");
    codcliw = c.get<QLineEdit>("codcliw");
    DBCombo2 = c.get<QComboBox>("DBCombo2");
    codsedw = c.get<QLineEdit>("codsedw");
    codw = c.get<QLineEdit>("codw");
    ricw = c.get<QLineEdit>("ricw");
    flex1 = c.get<ui::GridView>("flex1");
    Frame1 = c.get<QGroupBox>("Frame1");
    quanw = c.get<QLineEdit>("quanw");
    txtimp = c.get<QLineEdit>("txtimp");
    txttiva = c.get<QLineEdit>("txttiva");
    txttot = c.get<QLineEdit>("txttot");
    totcow = c.get<QLineEdit>("totcow");
    artiw = c.get<QLineEdit>("artiw");
    Command1 = c.get<QPushButton>("Command1");
    Command2 = c.get<QPushButton>("Command2");
    Command3 = c.get<QPushButton>("Command3");
    Command4 = c.get<QPushButton>("Command4");
    Command5 = c.get<QPushButton>("Command5");
    Command6 = c.get<QPushButton>("Command6");
    Command7 = c.get<QPushButton>("Command7");
    Command8 = c.get<QPushButton>("Command8");
    Command9 = c.get<QPushButton>("Command9");
    Command8->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Command3->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    m_model = new OrderLinesModel(this);
    flex1->setModel(m_model);
    flex1->setSelectionBehavior(QAbstractItemView::SelectItems);
    flex1->installEventFilter(this);
    quanw->installEventFilter(this);
    orders::casellaQuantita(quanw, m_s.messages());

    on(flex1, &QTableView::clicked, [this](const QModelIndex &i) { clickGriglia(i); });
    on(flex1, &QTableView::doubleClicked, [this](const QModelIndex &i) {
        if (i.isValid() && i.column() == OrderLinesModel::UM)
            passoUnita(i.row());
    });
    on(quanw, &QLineEdit::textChanged, [this](const QString &t) { quantitaCambiata(t); });
    on(codw, &QLineEdit::textChanged, [this](const QString &t) { cercaEan(t); });
    on(ricw, &QLineEdit::textChanged, [this](const QString &t) { cercaDescrizione(t); });
    on(DBCombo2, &QComboBox::activated, [this](int i) { sedeScelta(i); });
    on(Command3, &QPushButton::clicked, [this] { scorri(true); });
    on(Command8, &QPushButton::clicked, [this] { scorri(false); });
    on(Command1, &QPushButton::clicked, [this] { listino(); });
    on(Command5, &QPushButton::clicked, [this] { inserimentoVeloce(); });
    on(Command6, &QPushButton::clicked, [this] { eliminaOrdine(); });
    on(Command7, &QPushButton::clicked, [this] { visualizza(); });
    on(Command4, &QPushButton::clicked, [this] { stampa(); });
    on(Command9, &QPushButton::clicked, [this] { esporta(); });
    on(Command2, &QPushButton::clicked, [this] { uscita(); });
}

void ord02::riempiElenchi()
{
    QSqlQuery clienti =
        m_s.dati.exec(QStringLiteral("SELECT codcliente, dsccliente FROM clienti ORDER BY dsccliente"));
    while (clienti.next())
        DBCombo1->addItem(clienti.value(1).toString(), clienti.value(0));
}

void ord02::carica()
{
    DBCombo2->clear();
    m_rigaGriglia = 0;

    QSqlQuery sedi = m_s.dati.exec(
        QStringLiteral("SELECT codsede, dscsede FROM sedi WHERE codcliente = ? ORDER BY dscsede"),
        {m_s.codice_cliente});
    while (sedi.next())
        DBCombo2->addItem(sedi.value(1).toString(), sedi.value(0));

    const orders::HeaderView header = orders::caricaTestata(m_s);
    m_tipoMerce = header.tipoMerce;
    DBCombo1->setEditText(header.cliente);
    codcliw->setText(header.codcliw);
    codsedw->setText(header.codsedw);
    // Only a listed site can be chosen; a site the list lacks (an imported order's) shows as a hint.
    DBCombo2->setPlaceholderText(header.sede);
    DBCombo2->setCurrentIndex(DBCombo2->findData(int(m_s.codice_sede)));

    totcow->clear();
    // The lines are read once, after the totalling has refreshed them.
    m_query = orders::LineQuery::fromLine(m_s.anno_ordine, m_s.numero_ordine, m_s.prima_riga);
    numerw->setText(QString::number(m_s.numero_ordine));
    dataw->setText(m_s.data_ordine);

    m_ordine.emplace(m_s);
    mostraStato();
    m_s.orderHandOver().tieni(this, m_ordine->chiave());
    // The panel and the list it opened write into the order it shows.
    if (m_pannello)
        if (auto *entry = dynamic_cast<OrderEntry *>(m_pannello.data()))
            entry->affidaOrdine(m_ordine->chiave());
    {
        const QScopedValueRollback<bool> proprio(m_scrivo, true);
        caltot();
        orders::testata(m_s.dati, m_s.chiave(), orders::intestazione(m_s));
    }
    vedo();
}

void ord02::mostraStato()
{
    const qint32 anno = m_ordine->anno_ordine;
    const qint32 numero = m_ordine->numero_ordine;
    const std::optional<QString> stato = orders::statoOrdine(m_s.dati, anno, numero);
    statow->setText(orders::descrizioneStato(m_s.dati, anno, numero));
    // The store's rule: an order no longer to send (sent, cancelled) takes no lines from here.
    abilitaInserimento(!stato || orders::daInviare(*stato));
    // A header that went to the distributor keeps its site.
    DBCombo2->setEnabled(!orders::testataBloccata(m_s.dati, anno, numero, QString()));
}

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

void ord02::abilitaInserimento(bool daInviare)
{
    // Otherwise no new lines, no deletion, no PDF.
    for (QPushButton *b : {Command1, Command5, Command6, Command7})
        b->setEnabled(daInviare);
    // A button whose window is not built yet stays disabled.
    if (!m_s.windows().isAvailable(finestraListino()))
        Command1->setEnabled(false);
    if (!m_s.windows().isAvailable(finestraVeloce()))
        Command5->setEnabled(false);
}

void ord02::riprendi()
{
    if (m_s.anno_ordine == m_ordine->anno_ordine && m_s.numero_ordine == m_ordine->numero_ordine)
        return;
    m_s.orderHandOver().restore(*m_ordine, this);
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

void ord02::lasciaOrdineVuoto()
{
    if (!m_ordine || m_ordine->numero_ordine == 0)
        return;
    const qint32 anno = m_ordine->anno_ordine;
    const qint32 numero = m_ordine->numero_ordine;
    CurrentOrderHandOver &handOver = m_s.orderHandOver();
    // The editor's own letting go: the order it leaves empty goes without telling it so.
    const QScopedValueRollback<bool> proprio(m_scrivo, true);
    handOver.tieni(this, std::nullopt);
    // Only a header without lines goes.
    handOver.quandoLasciato(
        {anno, numero}, [&db = m_s.dati, anno, numero] { orders::eliminaTestataVuota(db, anno, numero); });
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

void ord02::ripristinaListino()
{
    Command1->setText(QStringLiteral("Listino"));
    Command1->setPalette(QPalette());
    Command1->setAutoFillBackground(false);
    setEnabled(true);
}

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

void ord02::clickGriglia(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_rigaGriglia = index.row() + 1;
    const int row = index.row();
    switch (index.column()) {
    case OrderLinesModel::Colli:
        m_s.numero_riga = m_model->bns(row);
        quanw->clear();
        // A line already sent is not changed: said at once, not at each figure typed.
        if (const auto motivo = orders::rigaInviata(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine,
                                                    m_s.numero_riga, QStringLiteral("non si cambia"))) {
            m_rigaGriglia = 0;
            m_s.messages().inform(*motivo, msg::Icon::Exclamation);
            break;
        }
        quanw->setFocus();
        break;
    case OrderLinesModel::CodiceEan: {
        m_s.numero_riga = m_model->bns(row);
        const bool found =
            m_s.dati
                .first(QStringLiteral("SELECT bns FROM movimenti WHERE bnumer = ? AND bannoc = ? "
                                      "AND bns = ?"),
                       {m_ordine->numero_ordine, m_ordine->anno_ordine, m_s.numero_riga})
                .has_value();
        if (!found)
            break;
        riprendi();
        // Quick entry replaces line numero_riga when the user confirms; it shows the line as the
        // grid does.
        auto *entry = qobject_cast<Ord01 *>(apriPannello(win::Ord01, m_s.numero_riga));
        if (!entry)
            break;
        entry->apriRiga(m_s.numero_riga,
                        Ord01::RigaMostrata{m_model->cellText(row, OrderLinesModel::CodiceEan),
                                            m_model->cellText(row, OrderLinesModel::Colli),
                                            m_model->cellText(row, OrderLinesModel::Descrizione),
                                            m_model->cellText(row, OrderLinesModel::UM)});
        break;
    }
    case OrderLinesModel::UM:
        passoUnita(row);
        break;
    default:
        break;
    }
}

void ord02::passoUnita(int row)
{
    const QString unit = orders::unitaSuccessiva(m_model->cellText(row, OrderLinesModel::UM));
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

void ord02::sedeScelta(int index)
{
    const qint16 codsede = qint16(vb::val(DBCombo2->itemData(index).toString()));
    riprendi();
    try {
        const QScopedValueRollback<bool> proprio(m_scrivo, true);
        orders::sceltaSede(m_s, m_ordine->chiave(), codsede, DBCombo2->itemText(index));
    } catch (const orders::Refused &rifiuto) {
        // The box shows the site the order keeps, and no longer takes another.
        DBCombo2->setCurrentIndex(DBCombo2->findData(int(m_s.codice_sede)));
        mostraStato();
        m_s.messages().inform(QString::fromUtf8(rifiuto.what()), msg::Icon::Exclamation);
        return;
    }
    codsedw->setText(QString::number(codsede));
    m_ordine.emplace(m_s);
}

void ord02::listino()
{
    if (vb::val(m_s.codice_listino) == 0) {
        m_s.messages().inform(QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Listino ..."),
                              msg::Icon::Critical);
        return;
    }
    const QString name = finestraListino();
    // Without the list the editor would stay disabled: only give it up for a window that opens.
    if (!m_s.windows().ensureAvailable(name, m_s.messages()))
        return;
    riprendi();
    Command1->setText(QStringLiteral("Attendere"));
    // The yellow through the palette: a style sheet, once cleared, left the button in the
    // desktop's larger font instead of the window's.
    QPalette yellow = Command1->palette();
    yellow.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0x00));
    Command1->setPalette(yellow);
    Command1->setAutoFillBackground(true);
    Command1->repaint();
    setEnabled(false);
    caricaPerOrdine(m_s.windows(), name, m_ordine->chiave());
    m_s.windows().show(name);
}

void ord02::inserimentoVeloce()
{
    m_s.numero_riga = 0;
    if (vb::val(m_s.codice_listino) == 0) {
        m_s.messages().inform(QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Cliente ..."),
                              msg::Icon::Critical);
        return;
    }
    riprendi();
    apriPannello(finestraVeloce(), 0);
}

QString ord02::finestraListino() const
{
    return m_s.modo_ricerca == 1 ? win::art07 : win::art06b;
}

QString ord02::finestraVeloce() const
{
    return vb::left(m_s.tipo_terminale, 6) == QLatin1String("NIVELA") ? win::Ord01b : win::Ord01;
}

void ord02::eliminaOrdine()
{
    Message question;
    question.text = QStringLiteral("Attenzione  !!  Sei sicuro di voler Eliminare questo Ordine ?");
    question.title = QStringLiteral("Cancellazione Ordine");
    question.icon = msg::Icon::Critical;
    question.buttons = msg::Buttons::YesNo;
    question.defaultButton = msg::Answer::No;
    if (m_s.messages().show(question, this) != msg::Answer::Yes)
        return;
    try {
        // Refused when a sending marked the order meanwhile, or when a line of it went. The
        // hand-over lets the order deleted go current no more; open lists drop it.
        const QScopedValueRollback<bool> proprio(m_scrivo, true);
        orders::eliminaOrdine(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine);
    } catch (const orders::Refused &) {
        // The order stays: the editor shows it as it is now, its buttons as its state allows.
        mostraStato();
        aggiornaRighe();
        throw;
    }
    Session &s = m_s;
    s.windows().unload(win::ord02);
    if (s.windows().isAvailable(win::Ord03))
        s.windows().show(win::Ord03);
}

void ord02::visualizza()
{
    stampaSu(Printer::pdfDeviceName, true);
}

void ord02::stampa()
{
    stampaSu(m_s.stampante_predefinita);
}

void ord02::stampaSu(const QString &stampante, bool apri)
{
    // A click or key made while the lines are read and printed goes nowhere: a second click would
    // print the order again.
    BusyScope busy;
    m_stampanteScelta = stampante;
    riprendi();
    orders::stampaOrdine(m_s, m_s.printing(), m_stampanteScelta, orders::readLines(m_s.dati, m_query), apri);
}

void ord02::esporta()
{
    riprendi();
    bool inviato = false;
    {
        // A click or key made while the workbook is written and sent goes nowhere: a second click
        // would send the order again.
        BusyScope busy;
        inviato = orders::exce(m_s);
    }
    if (inviato)
        m_s.windows().unload(win::ord02);
}

void ord02::uscita()
{
    // A new order left without lines goes; the store looks for a line, reading none of them.
    lasciaOrdineVuoto();
    Session &s = m_s;
    s.windows().unload(win::ord02);
    if (s.windows().isAvailable(win::Ord03))
        s.windows().show(win::Ord03);
}

bool ord02::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == flex1 && key == Qt::Key_Delete) {
            guarded([this] { eliminaRigaCorrente(); });
            return true;
        }
        if (watched == quanw && key == Qt::Key_Down && m_rigaGriglia < m_model->rowCount()) {
            flex1->setFocus();
            quanw->clear();
            return true;
        }
        if (watched == quanw && key == Qt::Key_Up && m_rigaGriglia > 1) {
            guarded([this] { clickGriglia(flex1->currentIndex()); });
            quanw->clear();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void ord02::closeEvent(QCloseEvent *event)
{
    Form::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Closed by the window's close box as by "Uscita": a new order left without lines goes.
    guarded([this] { lasciaOrdineVuoto(); });
    m_s.anno_stampa = 0;
    m_s.numero_stampa = 0;
    m_s.data_stampa.clear();
    // Closed, however: the editor follows no order any more, and its quick entry, which writes into
    // the order the editor showed, closes with it.
    disconnect(&m_s.orderHandOver(), nullptr, this, nullptr);
    disconnect(&m_s.links(), nullptr, this, nullptr);
    if (m_pannello)
        m_pannello->close();
}
