#include "orders/lists/ord03.h"

#include "core/session.h"
#include "core/windowcatalog.h"
#include "orders/lists/ord03grid.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <utility>

using namespace orders::lista;

namespace {

const QString msgScegliOrdine = QStringLiteral("Attenzione!!! Devi prima selezionere un Ordine ...");
const QString msgRiattivato = QStringLiteral("L'ordine è stato riattivato ...");

QPushButton *pulsante(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

} // namespace

Ord03::Ord03(Session &session, QWidget *parent) : Form(QStringLiteral("Ord03"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Ricerca Ordini"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setClientTwips(13425, 6855);
    setCentreOnActivate(true);

    m_model = new SqlGridModel(this);
    m_model->setDateColumns({ColDataOrdine});
    m_flex1 = new QTableView(this);
    m_flex1->setObjectName(QStringLiteral("flex1"));
    m_flex1->setModel(m_model);
    m_flex1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_flex1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_flex1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_flex1->verticalHeader()->setFixedWidth(twips(250));
    m_flex1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    {
        QPalette p = m_flex1->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xFF, 0xFF));
        p.setColor(QPalette::Highlight, palette().color(QPalette::Highlight));
        m_flex1->setPalette(p);
    }
    placeTwips(m_flex1, 0, 0, 13425, 5295);
    // pressed, not clicked: a double click must toggle a mark once, as its first click does.
    connect(m_flex1, &QTableView::pressed, this,
            [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    connect(m_flex1, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { doppioClick(i.row()); });

    auto *frameNumero = new QGroupBox(QStringLiteral("Ultimo Numero"), this);
    placeTwips(frameNumero, 120, 5400, 1695, 975);
    m_text4 = new QLineEdit(QStringLiteral("0"), frameNumero);
    m_text4->setObjectName(QStringLiteral("Text4"));
    m_text4->setReadOnly(true);
    m_text4->setAlignment(Qt::AlignCenter);
    m_text4->setMaxLength(5);
    QFont f(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    m_text4->setFont(f);
    {
        QPalette p = m_text4->palette();
        p.setColor(QPalette::Text, QColor(0x00, 0x00, 0xC0));
        m_text4->setPalette(p);
    }
    placeTwips(m_text4, 120, 360, 1455, 495);

    auto *frameSel = new QGroupBox(QStringLiteral("Selezione "), this);
    placeTwips(frameSel, 1920, 5400, 3735, 975);
    struct Opzione
    {
        const char *name;
        const char *caption;
        Filtro filtro;
    };
    const Opzione opzioni[] = {{"Option3", "Da trasmettere", Filtro::DaTrasmettere},
                               {"Option4", "Trasmessi", Filtro::Trasmessi},
                               {"Option1", "Annullati", Filtro::Annullati},
                               {"Option5", "Tutti", Filtro::Tutti}};
    // Two rows of two, so that every caption shows whole.
    int i = 0;
    for (const Opzione &o : opzioni) {
        auto *r = new QRadioButton(QString::fromUtf8(o.caption), frameSel);
        r->setObjectName(QLatin1String(o.name));
        placeTwips(r, 120 + (i % 2) * 1800, 240 + (i / 2) * 330, 1755, 315);
        ++i;
        const Filtro filtro = o.filtro;
        connect(r, &QRadioButton::clicked, this, [this, filtro] { sceltaFiltro(filtro); });
        if (o.filtro == Filtro::DaTrasmettere)
            m_option3 = r;
    }

    auto *command7 = pulsante(this, "Command7", QStringLiteral("Trasmetti Ordine"),
                              QStringLiteral("Prepara ordine per la trasmissione"));
    m_command5 = pulsante(this, "Command5", QStringLiteral("Riattivazione"),
                          QStringLiteral("Visualizza o modifica ordini"));
    auto *command2 =
        pulsante(this, "Command2", QStringLiteral("Nuovo"), QStringLiteral("Inserimento Ordine"));
    auto *command4 = pulsante(this, "Command4", QStringLiteral("Visulaizza/Modifica "),
                              QStringLiteral("Visualizza o modifica ordini"));
    auto *command3 = pulsante(this, "Command3", QStringLiteral("Uscita"), QStringLiteral("Uscita Programma"));
    command3->setShortcut(QKeySequence(Qt::Key_Escape));
    {
        QPalette p = m_command5->palette();
        p.setColor(QPalette::Button, QColor(0xFF, 0xC0, 0xC0));
        m_command5->setPalette(p);
        m_command5->setAutoFillBackground(true);
    }
    m_command5->setEnabled(false);
    // Widths by caption length.
    const std::pair<QPushButton *, int> pulsanti[] = {
        {command7, 1695}, {m_command5, 1455}, {command2, 1095}, {command4, 2055}, {command3, 1095}};
    int x = 5775;
    for (const auto &[b, w] : pulsanti) {
        placeTwips(b, x, 5520, w, 735);
        x += w + 60;
    }
    connect(command7, &QPushButton::clicked, this, &Ord03::trasmetti);
    connect(m_command5, &QPushButton::clicked, this, &Ord03::riattivazione);
    connect(command2, &QPushButton::clicked, this, &Ord03::nuovo);
    connect(command4, &QPushButton::clicked, this, &Ord03::visualizza);
    connect(command3, &QPushButton::clicked, this, &QWidget::close);

    // Opening: the current year, nothing chosen, the editor closed.
    Session &s = m_session;
    s.anno_ordine = s.today().year();
    s.anno_stampa = 0;
    s.numero_stampa = 0;
    s.numero_ordine = 0;
    s.data_stampa = QString(10, QLatin1Char(' '));
    s.windows().unload(QStringLiteral("ord02"));
    m_text4->setText(QString::number(orders::lista::ultimoNumero(s.dati, s.anno_ordine)));
    m_option3->setChecked(true);
    sceltaFiltro(Filtro::DaTrasmettere);
}

QString Ord03::ultimoNumero() const
{
    return m_text4->text();
}

bool Ord03::riattivazioneAbilitata() const
{
    return m_command5->isEnabled();
}

void Ord03::elenca()
{
    const Query q = elenco(m_session.anno_ordine, m_filtro);
    m_model->run(m_session.dati, q.sql, q.params);
    vedo();
}

void Ord03::vedo()
{
    // Twips of columns 1 to 8 (Anno and codlis hidden); the totals keep the default width.
    static const int larghezze[] = {500, 1200, 800, 3300, 2750, 650, 0, 0};
    for (int c = 0; c < int(std::size(larghezze)); ++c) {
        m_flex1->setColumnHidden(c, larghezze[c] == 0);
        if (larghezze[c] > 0)
            m_flex1->setColumnWidth(c, twips(larghezze[c]));
    }
}

void Ord03::sceltaFiltro(Filtro filtro)
{
    m_filtro = filtro;
    elenca();
}

bool Ord03::rigaScelta(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    sceltaRiga(m_session, m_model->text(row, ColAnno).toInt(), m_model->text(row, ColNumero).toInt(),
               m_model->text(row, ColDataOrdine));
    return true;
}

void Ord03::clickCella(int row, int column)
{
    if (!rigaScelta(row))
        return;
    const bool daTrasmettere = m_model->text(row, ColStato) == QLatin1String("I");
    if (!daTrasmettere)
        m_command5->setEnabled(true);
    if (column != ColSel || !daTrasmettere)
        return;
    if (const auto mark = cambiaSelezione(m_session.dati, m_session.anno_ordine, m_session.numero_ordine))
        m_model->setCellText(row, ColSel, *mark);
}

void Ord03::doppioClick(int row)
{
    rigaScelta(row);
    visualizza();
}

void Ord03::mostraEditore()
{
    close();
    m_session.windows().show(QStringLiteral("ord02"));
}

void Ord03::visualizza()
{
    if (m_session.numero_ordine == 0 || m_session.anno_ordine == 0) {
        m_session.messages().inform(msgScegliOrdine);
        return;
    }
    mostraEditore();
}

void Ord03::nuovo()
{
    nuovoOrdine(m_session, m_text4->text().toInt() + 1);
    mostraEditore();
}

void Ord03::riattivazione()
{
    Session &s = m_session;
    if (s.numero_ordine == 0 || s.anno_ordine == 0) {
        s.messages().inform(msgScegliOrdine, msg::Icon::Critical);
        return;
    }
    if (riattiva(s.dati, s.anno_ordine, s.numero_ordine))
        s.messages().inform(msgRiattivato, msg::Icon::Information);
    close();
}

void Ord03::trasmetti()
{
    Session &s = m_session;
    const auto sede = sedeMarcati(s.dati, s.anno_ordine);
    if (!sede) {
        s.messages().inform(msgScegliOrdine);
        elenca();
        return;
    }
    s.codice_sede = *sede;
    const QString finestra = finestraInvio(s.formato_ordine);
    if (!core::finestraDisponibile(s, finestra))
        return;
    // The list stays open behind the sending window, showing the marked orders.
    const Query q = marcati(s.anno_ordine);
    m_model->run(s.dati, q.sql, q.params);
    s.windows().show(finestra);
}
