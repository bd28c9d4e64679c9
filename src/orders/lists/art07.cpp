#include "orders/lists/art07.h"

#include "core/session.h"
#include "orders/lists/ord01editor.h"
#include "orders/lists/ord01logic.h"
#include "orders/lists/ord03grid.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

using namespace orders::articoli;

namespace {

// The list with the colours of vedo: an article on an unsent line has a bold red description and
// a bold red "Ord" on yellow; an article on offer has bold blue code, description and price.
class ArticoliModel : public SqlGridModel
{
public:
    using SqlGridModel::SqlGridModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::ForegroundRole && role != Qt::BackgroundRole && role != Qt::FontRole)
            return SqlGridModel::data(index, role);
        const int c = index.column();
        const bool ord = valore(index.row(), ColOrd) != 0;
        const bool off = valore(index.row(), ColOff) != 0;
        const bool blu = off && (c == ColCodice || c == ColDescrizione || c == ColPrezzo);
        const bool rosso = ord && (c == ColOrd || c == ColDescrizione);
        switch (role) {
        case Qt::ForegroundRole:
            if (blu)
                return QColor(0, 0, 255);
            if (rosso)
                return QColor(255, 0, 0);
            break;
        case Qt::BackgroundRole:
            if (ord && c == ColOrd)
                return QColor(255, 255, 0);
            break;
        case Qt::FontRole:
            if (blu || rosso) {
                QFont f;
                f.setBold(true);
                return f;
            }
            break;
        }
        return QVariant();
    }

private:
    double valore(int row, int column) const
    {
        return QSqlQueryModel::data(index(row, column), Qt::DisplayRole).toDouble();
    }
};

const QString nomeCard = QStringLiteral("art03");
const QString nomeAlias = QStringLiteral("aggean");

} // namespace

art07::art07(Session &session, QWidget *parent) : art07(session, Tipo::Lista, parent) {}

art07::art07(Session &session, Tipo tipo, QWidget *parent)
    : Form(tipo == Tipo::Lista ? QStringLiteral("art07") : QStringLiteral("art07b"), parent),
      m_session(session), m_tipo(tipo)
{
    const bool lista = tipo == Tipo::Lista;
    setWindowTitle(QStringLiteral("Immissione Ordine"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setClientTwips(14760, 10500);
    move(twips(75), twips(420));
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(192, 255, 255));
        setPalette(p);
        setAutoFillBackground(true);
    }

    QPalette titoloPal;
    titoloPal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    titoloPal.setColor(QPalette::Text, QColor(255, 0, 0));
    titoloPal.setColor(QPalette::Window, QColor(255, 255, 192));
    titoloPal.setColor(QPalette::Base, QColor(255, 255, 192));
    QFont titoloFont(QStringLiteral("Times New Roman"));
    titoloFont.setPointSizeF(14.25);
    titoloFont.setBold(true);
    titoloFont.setItalic(true);

    auto *label1 = new QLabel(QStringLiteral("Listino  Articoli"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(titoloFont);
    label1->setPalette(titoloPal);
    label1->setAutoFillBackground(true);
    placeTwips(label1, 0, 0, 2295, 495);
    // A locked box: never typed in, so it keeps its colours when the search boxes change theirs.
    m_deslisw = new QLabel(this);
    m_deslisw->setObjectName(QStringLiteral("deslisw"));
    m_deslisw->setFrameShape(QFrame::Panel);
    m_deslisw->setFrameShadow(QFrame::Sunken);
    m_deslisw->setFont(titoloFont);
    m_deslisw->setPalette(titoloPal);
    m_deslisw->setAutoFillBackground(true);
    placeTwips(m_deslisw, 2280, 0, lista ? 9495 : 11055, 490);

    // The quantity box lies under the buttons: it only takes the keys after a click in "Colli".
    if (lista) {
        auto *frame = new QGroupBox(this);
        placeTwips(frame, 12600, 0, 1455, 855);
        m_quanw = new QLineEdit(frame);
        m_quanw->setObjectName(QStringLiteral("quanw"));
        placeTwips(m_quanw, 240, 360, 735, 375);
        connect(m_quanw, &QLineEdit::textChanged, this, &art07::quantitaDigitata);
        auto *command1 = new QPushButton(QStringLiteral("Confermi "), this);
        command1->setObjectName(QStringLiteral("Command1"));
        command1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        placeTwips(command1, 11760, 0, 1575, 855);
        connect(command1, &QPushButton::clicked, this, &art07::conferma);
    }
    auto *command2 = new QPushButton(QStringLiteral("Uscita"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    command2->setShortcut(QKeySequence(Qt::Key_Escape));
    placeTwips(command2, 13320, 0, 1455, 855);
    connect(command2, &QPushButton::clicked, this, &art07::uscita);
    command2->raise();

    QFont etichettaFont(QStringLiteral("MS Sans Serif"), 12);
    QPalette etichettaPal;
    etichettaPal.setColor(QPalette::Window, QColor(255, 192, 192));
    auto etichetta = [&](const QString &testo, int l, int w) {
        auto *label = new QLabel(testo, this);
        label->setFont(etichettaFont);
        label->setPalette(etichettaPal);
        label->setAutoFillBackground(true);
        placeTwips(label, l, 480, w, 375);
        return label;
    };
    etichetta(QStringLiteral("Ricerca  alfabetica"), 0, 2295)->setObjectName(QStringLiteral("Label2"));
    etichetta(QStringLiteral("Ricerca x EAN "), 7320, 2415)->setObjectName(QStringLiteral("Label3"));
    QFont casellaFont(QStringLiteral("MS Sans Serif"));
    casellaFont.setPointSizeF(9.75);
    m_ricw = new QLineEdit(this);
    m_ricw->setObjectName(QStringLiteral("ricw"));
    m_ricw->setFont(casellaFont);
    placeTwips(m_ricw, 2280, 480, 5055, 375);
    m_codw = new QLineEdit(this);
    m_codw->setObjectName(QStringLiteral("codw"));
    m_codw->setFont(casellaFont);
    m_codw->setMaxLength(20);
    placeTwips(m_codw, 9720, 480, lista ? 2055 : 3615, 375);
    connect(m_ricw, &QLineEdit::returnPressed, this, &art07::cercaDescrizione);
    connect(m_codw, &QLineEdit::returnPressed, this, &art07::cercaEan);

    m_model = new ArticoliModel(this);
    m_flex1 = new QTableView(this);
    m_flex1->setObjectName(QStringLiteral("flex1"));
    m_flex1->setModel(m_model);
    m_flex1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_flex1->verticalHeader()->setFixedWidth(twips(250));
    m_flex1->verticalHeader()->setDefaultSectionSize(twips(240));
    m_flex1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    placeTwips(m_flex1, 0, 840, 14775, 9375);
    connect(m_flex1, &QTableView::pressed, this,
            [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    if (lista) {
        connect(m_flex1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            if (section == ColPrezzo)
                ordinaPrezzo();
        });
    }

    // Opening.
    Session &s = m_session;
    if (lista)
        ricostruisciOrd(s.dati, s.anno_ordine);
    s.tipo_gestione = QStringLiteral("M");
    if (lista)
        s.numero_riga = ultimaRiga(s.dati, s.anno_ordine, s.numero_ordine);
    elenca(Lista::apertura(s.tipo_gestione));
    vedo();
    if (const auto listino =
            s.dati.seek(QStringLiteral("listini"), QStringLiteral("codlis"), {s.codice_listino.text()}))
        m_deslisw->setText(listino->value(QStringLiteral("dsclistino")).toString());
}

void art07::elenca(const Lista &lista)
{
    m_lista = lista;
    m_model->run(m_session.dati, lista.sql(), lista.params);
}

void art07::vedo()
{
    // Twips of columns 1 to 10; the others keep the default width.
    const bool lista = m_tipo == Tipo::Lista;
    const int larghezze[] = {lista ? 600 : 0,
                             lista ? 600 : 0,
                             lista ? 1200 : 1300,
                             lista ? 4500 : 5000,
                             700,
                             800,
                             900,
                             600,
                             lista ? 2600 : 3100,
                             1500};
    for (int c = 0; c < int(std::size(larghezze)); ++c) {
        m_flex1->setColumnHidden(c, larghezze[c] == 0);
        if (larghezze[c] > 0)
            m_flex1->setColumnWidth(c, twips(larghezze[c]));
    }
}

qint32 art07::codiceRiga(int row) const
{
    return m_model->text(row, ColCodice).toInt();
}

void art07::cercaDescrizione()
{
    // The typed text is searched literally and left as typed.
    elenca(Lista::descrizione(m_ricw->text(), m_session.tipo_gestione));
    vedo();
}

void art07::cercaEan()
{
    const qint32 codart = cercaBarcode(m_session.dati, m_codw->text());
    elenca(Lista::codice(codart));
    if (codart == 0 || m_model->rowCount() == 0) {
        m_session.messages().inform(msgEanNonEsiste, msg::Icon::Critical);
        return;
    }
    vedo();
}

void art07::ordinaPrezzo()
{
    elenca(orders::articoli::ordinaPrezzo(m_session, m_lista));
    vedo();
}

void art07::clickCella(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Session &s = m_session;
    if (column >= ColCodice) {
        s.windows().unload(nomeCard);
        s.articolo_scelto = codiceRiga(row);
        s.windows().show(nomeCard);
    } else if (column == ColColli && m_quanw) {
        m_rigaGriglia = -1; // emptying the box must not touch the quantity
        m_quanw->clear();
        m_articolo = codiceRiga(row);
        s.articolo_scelto = m_articolo;
        m_rigaGriglia = row;
        m_quanw->setFocus();
    }
}

void art07::quantitaDigitata(const QString &testo)
{
    if (testo.isEmpty() || m_rigaGriglia < 0)
        return;
    m_model->setCellText(m_rigaGriglia, ColColli, testo);
    scriviQuantita(m_session.dati, m_articolo, testo);
}

void art07::conferma()
{
    Session &s = m_session;
    elenca(Lista::selezionati());
    vedo();
    const QStringList avvisi = avvisiConferma(s.dati);
    if (m_model->rowCount() == 0) {
        s.messages().inform(msgNessunProdotto);
        close();
        return;
    }
    for (const QString &a : avvisi)
        s.messages().inform(a);
    const Conferma esito = orders::articoli::conferma(s);
    if (esito.senzaOrdine)
        s.messages().inform(orders::veloce::msgNessunCliente, msg::Icon::Critical);
    close();
    if (esito.righe > 0)
        orders::editore::aggiorna(s);
}

void art07::uscita()
{
    close();
}

void art07::closeEvent(QCloseEvent *event)
{
    if (m_tipo == Tipo::Lista)
        orders::editore::ripristina(m_session);
    m_session.windows().unload(nomeAlias);
    Form::closeEvent(event);
}

art07b::art07b(Session &session, QWidget *parent) : art07(session, Tipo::Picker, parent) {}

void art07b::clickCella(int row, int /*column*/)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Session &s = m_session;
    s.windows().unload(nomeCard);
    s.articolo_scelto = codiceRiga(row);
    s.ean_corrente = eanCorrente(m_model->text(row, ColEan));
    close();
    // The card may have been closed meanwhile: then there is nothing to fill.
    QWidget *card = s.windows().find(QStringLiteral("ali03"));
    if (!card)
        return;
    auto *eanw = card->findChild<QLineEdit *>(QStringLiteral("eanw"));
    auto *codartw = card->findChild<QLineEdit *>(QStringLiteral("codartw"));
    if (eanw)
        eanw->setFocus();
    if (codartw)
        codartw->setText(QString::number(s.articolo_scelto));
    if (eanw)
        eanw->setText(s.ean_corrente + QLatin1Char('\r'));
}
