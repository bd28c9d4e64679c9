#include "orders/editor/ord02.h"

#include "core/session.h"
#include "core/windowcatalog.h"
#include "orders/editor/orderexport.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/editor/orderprint.h"
#include "orders/lists/ord01.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace {

QLineEdit *box(QWidget *parent, const char *name, int l, int t, int w, int h = 315, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    Form::placeTwips(e, l, t, w, h);
    return e;
}

void label(QWidget *parent, const QString &text, int l, int t, int w, int h = 255)
{
    auto *x = new QLabel(text, parent);
    Form::placeTwips(x, l, t, w, h);
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip, int l,
                    int t, int w = 1455, int h = 495)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    Form::placeTwips(b, l, t, w, h);
    return b;
}

// Grid widths in twips of columns 0 to 14; the others keep the default.
constexpr int larghezze[] = {250, 1050, 600, 1500, 4500, 400, 400, 1000, 400, 1300, 0, 0, 0, 0, 2500};

} // namespace

ord02::ord02(Session &session, QWidget *parent) : Form(QStringLiteral("ord02"), parent), m_s(session)
{
    costruisci();
    carica();
}

ord02::~ord02() = default;

void ord02::costruisci()
{
    setWindowTitle(QStringLiteral("Gestione Ordini "));
    setClientTwips(15480, 9180);
    setCentreOnActivate(true);

    label(this, QStringLiteral("Numero"), 120, 150, 700);
    numerw = box(this, "numerw", 840, 120, 1000, 315, true);
    label(this, QStringLiteral("Data"), 1980, 150, 500);
    dataw = box(this, "dataw", 2520, 120, 1300, 315, true);
    label(this, QStringLiteral("Cliente/Socio"), 3900, 150, 1350);
    DBCombo1 = new QComboBox(this);
    DBCombo1->setObjectName(QStringLiteral("DBCombo1"));
    DBCombo1->setEditable(true);
    placeTwips(DBCombo1, 5250, 120, 4500, 315);
    codcliw = box(this, "codcliw", 9840, 120, 900, 315, true);

    label(this, QStringLiteral("Sede Consegna"), 3900, 570, 1350);
    DBCombo2 = new QComboBox(this);
    DBCombo2->setObjectName(QStringLiteral("DBCombo2"));
    DBCombo2->setEditable(true);
    placeTwips(DBCombo2, 5250, 540, 4500, 315);
    codsedw = box(this, "codsedw", 9840, 540, 900, 315, true);

    label(this, QStringLiteral("Ricerca per Ean"), 10850, 150, 1950);
    codw = box(this, "codw", 12850, 120, 2500);
    codw->setMaxLength(13);
    label(this, QStringLiteral("Ricerca x Descrizione"), 10850, 570, 1950);
    ricw = box(this, "ricw", 12850, 540, 2500);

    m_model = new OrderLinesModel(this);
    flex1 = new QTableView(this);
    flex1->setObjectName(QStringLiteral("flex1"));
    flex1->setModel(m_model);
    flex1->verticalHeader()->hide();
    // One text line per grid row: long descriptions are cut, not wrapped.
    flex1->setWordWrap(false);
    flex1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    flex1->verticalHeader()->setDefaultSectionSize(flex1->fontMetrics().height() + 4);
    flex1->setSelectionMode(QAbstractItemView::SingleSelection);
    flex1->setSelectionBehavior(QAbstractItemView::SelectItems);
    flex1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flex1->installEventFilter(this);
    placeTwips(flex1, 120, 1000, 15240, 6000);

    Frame1 = new QGroupBox(QStringLiteral("Inserire la quantita"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 7100, 2200, 800);
    quanw = box(Frame1, "quanw", 240, 330, 1700);
    quanw->installEventFilter(this);

    label(this, QStringLiteral("  Imponibile"), 2500, 7100, 1300);
    txtimp = box(this, "txtimp", 2500, 7380, 1500);
    label(this, QStringLiteral("  Imposta"), 4100, 7100, 1300);
    txttiva = box(this, "txttiva", 4100, 7380, 1500);
    label(this, QStringLiteral("  Totale"), 5700, 7100, 1300);
    txttot = box(this, "txttot", 5700, 7380, 1500);
    label(this, QStringLiteral(" Totale colli"), 7300, 7100, 1300);
    totcow = box(this, "totcow", 7300, 7380, 1300);
    label(this, QStringLiteral("Articoli"), 8700, 7100, 1000);
    artiw = box(this, "artiw", 8700, 7380, 1000, 315, true);

    Command8 = button(this, "Command8", QString(), QStringLiteral("Scorrimento indietro"), 13900, 7150, 600);
    Command8->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Command3 = button(this, "Command3", QString(), QStringLiteral("Scorrimento avanti"), 14640, 7150, 600);
    Command3->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    const int top = 8280;
    Command1 = button(this, "Command1", QStringLiteral("Listino"),
                      QStringLiteral("Inserimento Articoli Con Ricerca"), 120, top);
    Command5 = button(this, "Command5", QStringLiteral("Inserimento Veloce"), QString(), 1700, top, 1900);
    Command6 = button(this, "Command6", QStringLiteral("Elimina Ordine"), QStringLiteral("Cancella ordine"),
                      3720, top);
    Command7 = button(this, "Command7", QStringLiteral("Visualizza"), QStringLiteral("Visualizza Ordine"),
                      5300, top);
    Command4 = button(this, "Command4", QStringLiteral("Stampa"), QStringLiteral("Stampa ordine"), 6880, top);
    Command9 = button(this, "Command9", QStringLiteral("Esporta"),
                      QStringLiteral("Esporta Ordine in formato EXCEL"), 8460, top);
    Command2 =
        button(this, "Command2", QStringLiteral("Uscita"), QStringLiteral("Uscita programma"), 13800, top);

    connect(flex1, &QTableView::clicked, this, &ord02::clickGriglia);
    connect(flex1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && i.column() == OrderLinesModel::UM)
            passoUnita(i.row());
    });
    connect(quanw, &QLineEdit::textChanged, this, &ord02::quantitaCambiata);
    connect(codw, &QLineEdit::textChanged, this, &ord02::cercaEan);
    connect(ricw, &QLineEdit::textChanged, this, &ord02::cercaDescrizione);
    connect(DBCombo2, &QComboBox::activated, this, &ord02::sedeScelta);
    connect(Command3, &QPushButton::clicked, this, [this] { scorri(true); });
    connect(Command8, &QPushButton::clicked, this, [this] { scorri(false); });
    connect(Command1, &QPushButton::clicked, this, &ord02::listino);
    connect(Command5, &QPushButton::clicked, this, &ord02::inserimentoVeloce);
    connect(Command6, &QPushButton::clicked, this, &ord02::eliminaOrdine);
    connect(Command7, &QPushButton::clicked, this, &ord02::visualizza);
    connect(Command4, &QPushButton::clicked, this, &ord02::stampa);
    connect(Command9, &QPushButton::clicked, this, &ord02::esporta);
    connect(Command2, &QPushButton::clicked, this, &ord02::uscita);
}

void ord02::carica()
{
    DBCombo2->clearEditText();

    QSqlQuery clienti =
        m_s.dati.exec(QStringLiteral("SELECT codcliente, dsccliente FROM clienti ORDER BY dsccliente"));
    while (clienti.next())
        DBCombo1->addItem(clienti.value(1).toString(), clienti.value(0));
    QSqlQuery sedi = m_s.dati.exec(
        QStringLiteral("SELECT codsede, dscsede FROM sedi WHERE codcliente = ? ORDER BY dscsede"),
        {m_s.codice_cliente});
    while (sedi.next())
        DBCombo2->addItem(sedi.value(1).toString(), sedi.value(0));

    const orders::HeaderView header = orders::caricaTestata(m_s);
    m_tipoMerce = header.tipoMerce;
    m_stato = header.stato;
    DBCombo1->setEditText(header.cliente);
    codcliw->setText(header.codcliw);
    codsedw->setText(header.codsedw);
    DBCombo2->setEditText(header.sede);

    totcow->clear();
    apriRighe(orders::LineQuery::fromLine(m_s.anno_ordine, m_s.numero_ordine, m_s.prima_riga));
    numerw->setText(QString::number(m_s.numero_ordine));
    dataw->setText(m_s.data_ordine);

    if (m_stato == QLatin1String("T")) {
        // A sent order: no new lines, no deletion, no PDF.
        for (QPushButton *b : {Command1, Command5, Command6, Command7})
            b->setEnabled(false);
    }
    caltot();
    orders::testata(m_s);
    vedo();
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
    if (!totals)
        return; // an order without lines keeps the totals shown
    const orders::TotalTexts t = orders::totalTexts(*totals);
    txttiva->setText(t.txttiva);
    txttot->setText(t.txttot);
    txtimp->setText(t.txtimp);
    totcow->setText(t.totcow);
    artiw->setText(t.artiw);
}

void ord02::caltot()
{
    const auto totals = orders::caltot(m_s);
    if (totals)
        rileggi();
    mostraTotali(totals);
}

void ord02::aggiornaRighe()
{
    apriRighe(orders::LineQuery::fromLine(m_s.anno_ordine, m_s.numero_ordine, m_s.prima_riga));
    caltot();
    vedo();
}

void ord02::caltot2()
{
    mostraTotali(orders::caltot2(m_s));
}

void ord02::vedo()
{
    for (int c = 0; c < int(std::size(larghezze)); ++c) {
        flex1->setColumnHidden(c, larghezze[c] == 0);
        if (larghezze[c] > 0)
            flex1->setColumnWidth(c, twips(larghezze[c]));
    }
    m_model->vedo();
}

void ord02::ripristinaListino()
{
    Command1->setText(QStringLiteral("Listino"));
    Command1->setStyleSheet(QString());
    setEnabled(true);
}

bool ord02::apriFinestra(const QString &codeName)
{
    if (!core::finestraDisponibile(m_s, codeName))
        return false;
    m_s.windows().show(codeName);
    return true;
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
        quanw->setFocus();
        break;
    case OrderLinesModel::CodiceEan: {
        m_s.numero_riga = m_model->bns(row);
        const bool found =
            m_s.dati
                .first(QStringLiteral("SELECT bns FROM movimenti WHERE bnumer = ? AND bannoc = ? "
                                      "AND bns = ?"),
                       {m_s.numero_ordine, m_s.anno_ordine, m_s.numero_riga})
                .has_value();
        if (!found)
            break;
        if (!core::finestraDisponibile(m_s, QStringLiteral("Ord01")))
            break;
        // Quick entry replaces line numero_riga when the user confirms.
        QWidget *quick = m_s.windows().show(QStringLiteral("Ord01"));
        if (!quick)
            break;
        if (auto *entry = qobject_cast<Ord01 *>(quick))
            entry->apriRiga(m_s.numero_riga);
        auto fill = [&](const char *name, int column) {
            if (auto *e = quick->findChild<QLineEdit *>(QLatin1String(name)))
                e->setText(m_model->cellText(row, column));
        };
        fill("codarw", OrderLinesModel::CodiceEan);
        fill("colliw", OrderLinesModel::Colli);
        fill("descrw", OrderLinesModel::Descrizione);
        fill("umw", OrderLinesModel::UM);
        if (auto *code = quick->findChild<QLineEdit *>(QStringLiteral("codarw")))
            code->setFocus();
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
    m_model->setCellText(row, OrderLinesModel::UM, unit);
    m_s.numero_riga = m_model->bns(row);
    const auto totrig =
        orders::cambiaUnita(m_s.dati, m_s.anno_ordine, m_s.numero_ordine, m_s.numero_riga, unit);
    if (!totrig)
        return;
    // The total cell shows the new total only where one was computed: a line with a pack.
    if (unit != QLatin1String("  ") && m_model->rows()[size_t(row)].imb.toDouble() > 0)
        m_model->setCellText(row, OrderLinesModel::Totale, orders::testoCampo(*totrig));
    caltot2();
}

void ord02::quantitaCambiata(const QString &text)
{
    if (text.isEmpty() || m_rigaGriglia <= 0 || m_rigaGriglia > m_model->rowCount())
        return;
    const int row = m_rigaGriglia - 1;
    m_model->setCellText(row, OrderLinesModel::Colli, text);
    m_s.numero_riga = m_model->bns(row);
    const auto totrig =
        orders::cambiaQuantita(m_s.dati, m_s.anno_ordine, m_s.numero_ordine, m_s.numero_riga, text);
    if (!totrig)
        return;
    m_model->setCellText(row, OrderLinesModel::Totale, orders::testoCampo(*totrig));
    caltot2();
}

void ord02::eliminaRigaCorrente()
{
    const QModelIndex current = flex1->currentIndex();
    if (!current.isValid())
        return;
    m_rigaGriglia = current.row() + 1;
    m_s.numero_riga = m_model->bns(current.row());
    if (!orders::eliminaRiga(m_s.dati, m_s.anno_ordine, m_s.numero_ordine, m_s.numero_riga))
        return;
    quanw->clear();
    caltot2();
    m_model->removeLine(current.row());
}

void ord02::scorri(bool avanti)
{
    m_s.prima_riga =
        avanti ? orders::paginaAvanti(m_s.dati, m_s.anno_ordine, m_s.numero_ordine, m_s.prima_riga)
               : orders::paginaIndietro(m_s.dati, m_s.anno_ordine, m_s.numero_ordine, m_s.prima_riga);
    apriRighe(orders::LineQuery::fromLine(m_s.anno_ordine, m_s.numero_ordine, m_s.prima_riga));
    vedo();
}

void ord02::cercaEan(const QString &text)
{
    apriRighe(orders::LineQuery::barcode(m_s.anno_ordine, m_s.numero_ordine, text));
}

void ord02::cercaDescrizione(const QString &text)
{
    apriRighe(orders::LineQuery::description(m_s.anno_ordine, m_s.numero_ordine, text));
    vedo();
}

void ord02::sedeScelta(int index)
{
    const qint16 codsede = qint16(vb::val(DBCombo2->itemData(index).toString()));
    codsedw->setText(QString::number(codsede));
    orders::sceltaSede(m_s, codsede, DBCombo2->itemText(index));
}

void ord02::listino()
{
    if (vb::val(m_s.codice_listino) == 0) {
        m_s.messages().inform(QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Listino ..."),
                              msg::Icon::Critical);
        return;
    }
    const QString name = m_s.modo_ricerca == 1 ? QStringLiteral("art07") : QStringLiteral("art06b");
    // Without the list the editor would stay disabled: only give it up for a window that opens.
    if (!core::finestraDisponibile(m_s, name))
        return;
    Command1->setText(QStringLiteral("Attendere"));
    Command1->setStyleSheet(QStringLiteral("background-color: #FFFF00"));
    Command1->repaint();
    setEnabled(false);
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
    apriFinestra(vb::left(m_s.tipo_terminale, 6) == QLatin1String("NIVELA") ? QStringLiteral("Ord01b")
                                                                            : QStringLiteral("Ord01"));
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
    orders::eliminaOrdine(m_s.dati, m_s.anno_ordine, m_s.numero_ordine);
    Session &s = m_s;
    s.windows().unload(QStringLiteral("ord02"));
    if (s.windows().isAvailable(QStringLiteral("Ord03")))
        s.windows().show(QStringLiteral("Ord03"));
}

void ord02::visualizza()
{
    if (txttot->text().isEmpty())
        txttot->setText(QStringLiteral("0"));
    // The box shows Italian separators: "1.234,50".
    m_totaleOrdine = Currency::fromDouble(vb::unformat(txttot->text()));
    stampaSu(Printer::pdfDeviceName);
}

void ord02::stampa()
{
    stampaSu(m_s.stampante_predefinita);
}

void ord02::stampaSu(const QString &stampante)
{
    m_stampanteScelta = stampante;
    orders::stampaOrdine(m_s, m_s.printing(), m_stampanteScelta, orders::readLines(m_s.dati, m_query));
}

void ord02::esporta()
{
    bool inviato = false;
    try {
        inviato = orders::exce(m_s);
    } catch (const std::exception &e) {
        m_s.messages().inform(QString::fromUtf8(e.what()), msg::Icon::Critical);
    }
    if (inviato)
        m_s.windows().unload(QStringLiteral("ord02"));
}

void ord02::uscita()
{
    apriRighe(orders::LineQuery::all(m_s.anno_ordine, m_s.numero_ordine));
    if (m_model->rowCount() == 0)
        orders::eliminaTestataVuota(m_s.dati, m_s.anno_ordine, m_s.numero_ordine);
    Session &s = m_s;
    s.windows().unload(QStringLiteral("Ord01"));
    s.windows().unload(QStringLiteral("ord02"));
    if (s.windows().isAvailable(QStringLiteral("Ord03")))
        s.windows().show(QStringLiteral("Ord03"));
}

bool ord02::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == flex1 && key == Qt::Key_Delete) {
            eliminaRigaCorrente();
            return true;
        }
        if (watched == quanw && key == Qt::Key_Down && m_rigaGriglia < m_model->rowCount()) {
            flex1->setFocus();
            quanw->clear();
            return true;
        }
        if (watched == quanw && key == Qt::Key_Up && m_rigaGriglia > 1) {
            clickGriglia(flex1->currentIndex());
            quanw->clear();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void ord02::closeEvent(QCloseEvent *event)
{
    m_s.anno_stampa = 0;
    m_s.numero_stampa = 0;
    m_s.data_stampa.clear();
    Form::closeEvent(event);
}
