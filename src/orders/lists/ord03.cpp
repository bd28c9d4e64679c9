#include "orders/lists/ord03.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/orderstore.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

using namespace orders::lista;

namespace {

const QString msgScegliOrdine = QStringLiteral("Attenzione!!! Devi prima selezionere un Ordine ...");
const QString msgRiattivato = QStringLiteral("L'ordine è stato riattivato ...");

using ui::Kind;

const ui::Table &controlliOrd03()
{
    static const ui::Table table = {
        {"flex1", Kind::Grid, 0, 0, 13425, 5295},
        {"Frame1", Kind::Group, 120, 5400, 1695, 975, "Ultimo Numero"},
        {"Text4", Kind::Edit, 120, 360, 1455, 495, "0", "Frame1", ui::ReadOnly | ui::AlignCenter, 5},
        // Two rows of two, so that every caption shows whole.
        {"Frame2", Kind::Group, 1920, 5400, 3735, 975, "Selezione "},
        {"Option3", Kind::Radio, 120, 240, 1755, 315, "Da trasmettere", "Frame2"},
        {"Option4", Kind::Radio, 1920, 240, 1755, 315, "Trasmessi", "Frame2"},
        {"Option1", Kind::Radio, 120, 570, 1755, 315, "Annullati", "Frame2"},
        {"Option5", Kind::Radio, 1920, 570, 1755, 315, "Tutti", "Frame2"},
        {"Command7", Kind::Button, 5775, 5520, 1695, 735, "Trasmetti Ordine", nullptr, ui::None, 0,
         "Prepara ordine per la trasmissione"},
        {"Command5", Kind::Button, 7530, 5520, 1455, 735, "Riattivazione", nullptr, ui::Disabled, 0,
         "Visualizza o modifica ordini"},
        {"Command2", Kind::Button, 9045, 5520, 1095, 735, "Nuovo", nullptr, ui::None, 0,
         "Inserimento Ordine"},
        {"Command4", Kind::Button, 10200, 5520, 2055, 735, "Visulaizza/Modifica ", nullptr, ui::None, 0,
         "Visualizza o modifica ordini"},
        {"Command3", Kind::Button, 12315, 5520, 1095, 735, "Uscita", nullptr, ui::None, 0,
         "Uscita Programma"},
    };
    return table;
}

// Twips of the list's columns (codlis hidden): all of them fit the grid. The year shows, as orders
// of an earlier year still to send are listed too.
ui::Columns colonneOrd03()
{
    using ui::Cell;
    return {{"Sel", 500},
            {"DataOrdine", 1200, Cell::Date},
            {"Numero", 800, Cell::Number},
            {"Cliente", 3000},
            {"Sede", 2450},
            {"Stato", 650},
            {"Anno", 600, Cell::Number},
            {"codlis", 0},
            {"Impon", 1200, Cell::Amount, "#,##0.00"},
            {"Iva", 1200, Cell::Amount, "#,##0.00"},
            {"Totale", 1200, Cell::Amount, "#,##0.00"}};
}

} // namespace

Ord03::Ord03(Session &session, QWidget *parent)
    : Form(win::Ord03, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Ricerca Ordini"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setClientTwips(13425, 6855);
    setCentreOnActivate(true);

    const ui::Controls &c = declare(controlliOrd03());
    m_model = new ui::SqlGridModel(colonneOrd03(), this);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex1->setModel(m_model);
    m_flex1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_flex1->setFixedColumnTwips(250);
    {
        QPalette p = m_flex1->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xFF, 0xFF));
        p.setColor(QPalette::Highlight, palette().color(QPalette::Highlight));
        m_flex1->setPalette(p);
    }
    // pressed, not clicked: a double click must toggle a mark once, as its first click does.
    on(m_flex1, &QTableView::pressed, [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    on(m_flex1, &QTableView::doubleClicked, [this](const QModelIndex &i) { doppioClick(i.row()); });

    m_text4 = c.get<QLineEdit>("Text4");
    m_text4->setFont(QFont(QStringLiteral("MS Sans Serif"), 12, QFont::Bold));
    {
        QPalette p = m_text4->palette();
        p.setColor(QPalette::Text, QColor(0x00, 0x00, 0xC0));
        m_text4->setPalette(p);
    }

    const std::pair<const char *, Filtro> opzioni[] = {{"Option3", Filtro::DaTrasmettere},
                                                       {"Option4", Filtro::Trasmessi},
                                                       {"Option1", Filtro::Annullati},
                                                       {"Option5", Filtro::Tutti}};
    for (const auto &[name, filtro] : opzioni) {
        const Filtro f = filtro;
        on(c.get<QRadioButton>(name), &QRadioButton::clicked, [this, f] { sceltaFiltro(f); });
    }
    m_option3 = c.get<QRadioButton>("Option3");

    m_command5 = c.get<QPushButton>("Command5");
    {
        QPalette p = m_command5->palette();
        p.setColor(QPalette::Button, QColor(0xFF, 0xC0, 0xC0));
        m_command5->setPalette(p);
        m_command5->setAutoFillBackground(true);
    }
    auto *command3 = c.get<QPushButton>("Command3");
    command3->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *command7 = c.get<QPushButton>("Command7");
    // The sending window of the shop's order format may not be built yet.
    command7->setEnabled(session.windows().isAvailable(finestraInvio(session.formato_ordine)));
    on(command7, &QPushButton::clicked, [this] { trasmetti(); });
    on(m_command5, &QPushButton::clicked, [this] { riattivazione(); });
    on(c.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { nuovo(); });
    on(c.get<QPushButton>("Command4"), &QPushButton::clicked, [this] { visualizza(); });
    connect(command3, &QPushButton::clicked, this, &QWidget::close);
    // An order made current elsewhere (an import, another list) may be new: the list shows it.
    CurrentOrderHandOver &handOver = session.orderHandOver();
    on(&handOver, &CurrentOrderHandOver::currentOrderChanged, [this](qint32, qint32, QObject *by) {
        if (by != this)
            segui();
    });
    // Orders written or deleted behind the list (an import, the editor's deletion, new lines and
    // their totals): the list and "Ultimo Numero" follow.
    on(&handOver, &CurrentOrderHandOver::linesChanged,
       [this](qint32 anno, qint32 numero) { seguiRighe(anno, numero); });
    on(&handOver, &CurrentOrderHandOver::orderWritten, [this] { segui(); });
    on(&handOver, &CurrentOrderHandOver::orderDeleted, [this] { segui(); });

    // Opening: the current year, nothing chosen, the editor closed.
    Session &s = m_session;
    s.windows().unload(win::ord02);
    handOver.makeCurrent(s.today().year(), 0, QString(), this);
    s.anno_stampa = 0;
    s.numero_stampa = 0;
    s.data_stampa = QString(10, QLatin1Char(' '));
    m_option3->setChecked(true);
    sceltaFiltro(Filtro::DaTrasmettere);
}

QString Ord03::ultimoNumero() const
{
    return m_text4->text();
}

void Ord03::elenca()
{
    // The day's year as the list reads: a list left open over midnight shows the new year, with
    // what the old one left to send. "Ultimo Numero" is that year's.
    const qint32 anno = m_session.today().year();
    const qint32 ultimo = orders::lista::ultimoNumero(m_session.dati, anno);
    m_proposta = {anno, ultimo + 1};
    m_text4->setText(QString::number(ultimo));
    // The row chosen stays chosen when the list reads itself again behind another window's write.
    const QModelIndex prima = m_flex1->currentIndex();
    const bool scelto = prima.isValid();
    const int colonna = prima.column();
    OrderKey scelta;
    if (scelto)
        scelta = {m_model->value(prima.row(), ColAnno).toInt(),
                  m_model->value(prima.row(), ColNumero).toInt()};
    const Query q = m_inInvio ? *m_inInvio : elenco(anno, m_filtro);
    m_model->run(m_session.dati, q.sql, q.params);
    vedo();
    for (int r = 0; scelto && r < m_model->rowCount(); ++r)
        if (m_model->value(r, ColAnno).toInt() == scelta.anno &&
            m_model->value(r, ColNumero).toInt() == scelta.numero)
            m_flex1->setCurrentIndex(m_model->index(r, colonna));
}

void Ord03::segui()
{
    elenca();
}

void Ord03::seguiRighe(qint32 anno, qint32 numero)
{
    // Lines change only their order's amounts: its row is read again alone, so that a line
    // entered in the editor costs the list the same whatever the orders of the year. An order the
    // list does not show (a header written with its first line) or no longer has makes it read
    // itself again.
    const auto mostra = [&](int r) {
        return r >= 0 && r < m_model->rowCount() && m_model->value(r, ColNumero).toInt() == numero &&
               m_model->value(r, ColAnno).toInt() == anno;
    };
    // Every line entered into the same order: its row is found once, not at each line.
    int row = mostra(m_rigaSeguita) ? m_rigaSeguita : -1;
    for (int r = 0; r < m_model->rowCount() && row < 0; ++r)
        if (mostra(r))
            row = r;
    m_rigaSeguita = row;
    const auto letta = row < 0 ? std::nullopt : riga(m_session.dati, anno, numero);
    if (!letta) {
        segui();
        return;
    }
    for (int c = 0; c < m_model->columnCount() && c < letta->size(); ++c) {
        // An empty value is as empty read either way.
        const QVariant shown = m_model->value(row, c);
        if (letta->at(c) != shown && !(letta->at(c).isNull() && shown.isNull()))
            m_model->setCellValue(row, c, letta->at(c));
    }
}

void Ord03::vedo()
{
    m_flex1->layColumns();
}

void Ord03::sceltaFiltro(Filtro filtro)
{
    m_filtro = filtro;
    m_inInvio.reset();
    elenca();
}

bool Ord03::rigaScelta(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    m_scelto = OrderKey{m_model->value(row, ColAnno).toInt(), m_model->value(row, ColNumero).toInt()};
    m_session.orderHandOver().makeCurrent(m_scelto->anno, m_scelto->numero,
                                          vb::left(m_model->text(row, ColDataOrdine), 10), this);
    return true;
}

void Ord03::clickCella(int row, int column)
{
    if (!rigaScelta(row))
        return;
    const bool daTrasmettere = orders::daInviare(m_model->text(row, ColStato));
    if (!daTrasmettere)
        m_command5->setEnabled(true);
    if (column != ColSel || !daTrasmettere)
        return;
    if (const auto mark = orders::cambiaSelezione(m_session.dati, m_scelto->anno, m_scelto->numero))
        m_model->setCellValue(row, ColSel, *mark);
}

void Ord03::doppioClick(int row)
{
    rigaScelta(row);
    visualizza();
}

void Ord03::mostraEditore()
{
    close();
    m_session.windows().show(win::ord02);
}

void Ord03::visualizza()
{
    if (m_session.numero_ordine == 0 || m_session.anno_ordine == 0) {
        m_session.messages().inform(msgScegliOrdine);
        return;
    }
    // An order deleted meanwhile is not opened: the editor would write its header back.
    const qint32 anno = m_session.anno_ordine;
    const qint32 numero = m_session.numero_ordine;
    if (!orders::esisteOrdine(m_session.dati, anno, numero)) {
        m_session.orderHandOver().makeCurrent(anno, 0, QString(), this);
        m_session.messages().inform(QStringLiteral("L'ordine %1/%2 non esiste più.").arg(numero).arg(anno));
        segui();
        return;
    }
    mostraEditore();
}

void Ord03::nuovo()
{
    nuovoOrdine(m_session, m_proposta, this);
    mostraEditore();
}

void Ord03::riattivazione()
{
    Session &s = m_session;
    if (!m_scelto || m_scelto->numero == 0 || m_scelto->anno == 0) {
        s.messages().inform(msgScegliOrdine, msg::Icon::Critical);
        return;
    }
    // The store changes only an order sent or cancelled, and says why it leaves any other.
    try {
        if (orders::riattiva(s.dati, m_scelto->anno, m_scelto->numero))
            s.messages().inform(msgRiattivato, msg::Icon::Information);
    } catch (const orders::Refused &rifiuto) {
        s.messages().inform(QString::fromUtf8(rifiuto.what()), msg::Icon::Exclamation);
    }
    close();
}

void Ord03::trasmetti()
{
    Session &s = m_session;
    const auto sede = sedeMarcati(s.dati);
    if (!sede) {
        s.messages().inform(msgScegliOrdine);
        elenca();
        return;
    }
    s.codice_sede = *sede;
    const QString finestra = finestraInvio(s.formato_ordine);
    if (!s.windows().ensureAvailable(finestra, s.messages()))
        return;
    // The list stays open behind the sending window, showing the marked orders; it follows their
    // marking as sent.
    const Query q = marcati();
    m_model->run(s.dati, q.sql, q.params);
    QList<OrderKey> chiavi;
    for (int row = 0; row < m_model->rowCount(); ++row)
        chiavi.append({m_model->value(row, ColAnno).toInt(), m_model->value(row, ColNumero).toInt()});
    m_inInvio = ordini(chiavi);
    vedo();
    s.windows().show(finestra);
}
