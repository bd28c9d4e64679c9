#include "orders/editor/ord02.h"

#include "core/orderentry.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/intestazione.h"
#include "orders/lists/ord01.h"
#include "orders/orderstore.h"
#include "orders/quantita.h"
#include "platform/ui/gridview.h"
#include "platform/vb/vb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>

// The window: its controls, the order it holds and follows, the header's boxes, the clicks on the
// grid and its keys. The grid's lines and totals are in ord02_righe.cpp, the quick-entry panel's
// place in ord02_pannello.cpp, the buttons below the grid in ord02_comandi.cpp.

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
    for (const orders::VoceElenco &cliente : orders::elencoClienti(m_s.dati))
        DBCombo1->addItem(cliente.testo, cliente.codice);
}

void ord02::carica()
{
    DBCombo2->clear();
    m_rigaGriglia = 0;

    for (const orders::VoceElenco &sede : orders::elencoSedi(m_s.dati, m_s.codice_cliente))
        DBCombo2->addItem(sede.testo, sede.codice);

    const orders::HeaderView header = orders::caricaTestata(m_s);
    m_tipoMerce = header.tipoMerce;
    DBCombo1->setEditText(header.cliente);
    codcliw->setText(header.codcliw);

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
    mostraSede(orders::sedeDellaTestata(m_s, m_ordine->chiave()));
    vedo();
}

void ord02::mostraSede(const orders::SedeTestata &sede)
{
    codsedw->setText(QString::number(sede.codsede));
    // Only a listed site can be chosen; a site the list lacks (one deleted since) shows the name its
    // header holds.
    DBCombo2->setPlaceholderText(sede.nome);
    DBCombo2->setCurrentIndex(DBCombo2->findData(int(sede.codsede)));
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

void ord02::ripristinaListino()
{
    Command1->setText(QStringLiteral("Listino"));
    Command1->setPalette(QPalette());
    Command1->setAutoFillBackground(false);
    setEnabled(true);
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
        if (!orders::esisteRiga(m_s.dati, m_ordine->anno_ordine, m_ordine->numero_ordine, m_s.numero_riga))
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

void ord02::sedeScelta(int index)
{
    const qint16 codsede = qint16(vb::val(DBCombo2->itemData(index).toString()));
    riprendi();
    try {
        const QScopedValueRollback<bool> proprio(m_scrivo, true);
        orders::sceltaSede(m_s, m_ordine->chiave(), codsede);
    } catch (const orders::Refused &rifiuto) {
        // The box shows the site the order keeps, and no longer takes another.
        mostraSede(orders::sedeDellaTestata(m_s, m_ordine->chiave()));
        mostraStato();
        m_s.messages().inform(QString::fromUtf8(rifiuto.what()), msg::Icon::Exclamation);
        return;
    }
    mostraSede(orders::sedeDellaTestata(m_s, m_ordine->chiave()));
    m_ordine.emplace(m_s);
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
