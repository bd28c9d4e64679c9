#include "orders/archive/ord16.h"

#include "core/session.h"
#include "orders/archive/ord16logic.h"
#include "platform/vb/dates.h"

#include <functional>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Shows some columns of a query through a text format, leaving the stored values as they are.
class ColonneFormattate : public QIdentityProxyModel
{
public:
    using Formato = std::function<QString(const QVariant &)>;
    using QIdentityProxyModel::QIdentityProxyModel;

    void imposta(int column, Formato formato) { m_formati.insert(column, std::move(formato)); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            const auto it = m_formati.constFind(index.column());
            if (it != m_formati.constEnd())
                return (*it)(QIdentityProxyModel::data(index, Qt::EditRole));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QHash<int, Formato> m_formati;
};

QDate dataDi(const QVariant &value)
{
    const auto dt = vb::fromDbText(value.toString());
    return dt ? dt->date() : QDate();
}

QString testoData(const QVariant &value)
{
    const QDate d = dataDi(value);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
}

QString testoImporto(const QVariant &value)
{
    return orders::formatoImporto(value.toDouble());
}

QTableView *griglia(QWidget *parent, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setFixedWidth(Form::twips(250));
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return view;
}

} // namespace

ord16::ord16(Session &session, QWidget *parent) : Form(QStringLiteral("ord16"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controlla ordine inviato DRAVONELLI"));
    setClientTwips(14400, 7800);

    auto *label23 = new QLabel(QStringLiteral("CONFRONTA FATTURA CON ORDINE INVIATO"), this);
    label23->setObjectName(QStringLiteral("Label23"));
    QFont banner = label23->font();
    banner.setPointSize(14);
    banner.setBold(true);
    label23->setFont(banner);
    label23->setAlignment(Qt::AlignCenter);
    placeTwips(label23, 120, 120, 14160, 495);

    auto *frameOrdini = new QGroupBox(QStringLiteral("Seleziona un ordine trasmesso"), this);
    frameOrdini->setObjectName(QStringLiteral("Frame1"));
    placeTwips(frameOrdini, 120, 720, 7020, 6960);
    m_flex1 = griglia(frameOrdini, QStringLiteral("flex1"));
    placeTwips(m_flex1, 120, 360, 6780, 5700);
    m_command1 = new QPushButton(QStringLiteral("Confronta"), frameOrdini);
    m_command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(m_command1, 120, 6240, 1815, 495);
    connect(m_command1, &QPushButton::clicked, this, &ord16::command1Click);

    m_frameArticoli = new QGroupBox(QStringLiteral("Articoli"), this);
    m_frameArticoli->setObjectName(QStringLiteral("Frame2"));
    placeTwips(m_frameArticoli, 7260, 720, 7020, 6960);
    m_flex2 = griglia(m_frameArticoli, QStringLiteral("flex2"));
    placeTwips(m_flex2, 120, 360, 6780, 5700);
    m_command2 = new QPushButton(QStringLiteral("Crea Ordine"), m_frameArticoli);
    m_command2->setObjectName(QStringLiteral("Command2"));
    placeTwips(m_command2, 120, 6240, 1815, 495);
    connect(m_command2, &QPushButton::clicked, this, &ord16::command2Click);

    // Data1: the sent orders, read once.
    m_data1 = new QSqlQueryModel(this);
    auto *vista1 = new ColonneFormattate(this);
    vista1->imposta(0, testoData);
    vista1->setSourceModel(m_data1);
    m_vista1 = vista1;
    m_flex1->setModel(m_vista1);
    try {
        m_data1->setQuery(orders::queryOrdiniInviati(session.dati));
    } catch (const std::exception &) {
        // No table to read: the list stays empty and nothing can be chosen.
    }
    const int widths[] = {1000, 500, 2350, 1350};
    for (int c = 0; c < m_data1->columnCount(); ++c) {
        if (c < orders::colonneVisibiliOrdiniInviati)
            m_flex1->setColumnWidth(c, twips(widths[c]));
        else
            m_flex1->setColumnHidden(c, true);
    }
    connect(m_flex1, &QTableView::clicked, this, [this](const QModelIndex &i) { flex1Click(i.row()); });
    connect(m_flex1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { flex1Click(-1); });
    connect(m_flex1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        flex1Click(i.row());
        command1Click();
    });

    // Data2: the lines the invoice lacks.
    m_data2 = new QSqlQueryModel(this);
    auto *vista2 = new ColonneFormattate(this);
    vista2->imposta(2, testoImporto);
    vista2->imposta(4, testoImporto);
    vista2->setSourceModel(m_data2);
    m_vista2 = vista2;

    m_command1->setEnabled(false);
    m_command2->setEnabled(false);
    pulisciFlex2();
}

QString ord16::righeMancanti() const
{
    return orders::testoRigheMancanti(m_righeMancanti);
}

void ord16::pulisciFlex2()
{
    // An empty grid of one cell, as before any comparison.
    QAbstractItemModel *old = m_flex2->model();
    m_flex2->setModel(new QStandardItemModel(1, 1, m_flex2));
    if (old && old != m_vista2)
        old->deleteLater();
    m_data2->clear();
}

void ord16::flex1Click(int row)
{
    if (row >= 0 && row < m_data1->rowCount()) {
        const QSqlRecord r = m_data1->record(row);
        m_numeroScelto = r.value(QStringLiteral("Num")).toInt();
        m_annoScelto = r.value(QStringLiteral("anno")).toInt();
        m_dataScelta = dataDi(r.value(QStringLiteral("Data")));
        m_command1->setEnabled(true);
    } else {
        m_numeroScelto = 0;
        m_annoScelto = 0;
        m_dataScelta = QDate();
        m_command1->setEnabled(false);
    }
    m_righeMancanti.clear();
    pulisciFlex2();
    m_frameArticoli->setTitle(QStringLiteral("Articoli"));
    m_command2->setEnabled(false);
}

void ord16::command1Click()
{
    if (m_numeroScelto == 0)
        return;
    try {
        m_righeMancanti = orders::righeMancanti(m_session.dati, m_annoScelto, m_numeroScelto);
    } catch (const std::exception &e) {
        m_righeMancanti.clear();
        m_session.messages().inform(QStringLiteral("Confronto non eseguito: ") + QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
    }
    pulisciFlex2();
    m_frameArticoli->setTitle(orders::didascaliaMancanti(int(m_righeMancanti.size())));
    if (!m_righeMancanti.isEmpty()) {
        try {
            m_data2->setQuery(
                orders::queryRigheMancanti(m_session.dati, m_annoScelto, m_numeroScelto, m_righeMancanti));
        } catch (const std::exception &) {
            m_data2->clear();
        }
        m_flex2->setModel(m_vista2);
        const int widths[] = {2100, 1000, 700, 500, 800};
        for (int c = 0; c < 5; ++c)
            m_flex2->setColumnWidth(c, twips(widths[c]));
    }
    m_command2->setEnabled(!m_righeMancanti.isEmpty());
}

void ord16::command2Click()
{
    if (m_righeMancanti.isEmpty() || m_numeroScelto == 0)
        return;
    if (!m_session.messages().askYesNo(
            QStringLiteral("Sei sicuro di voler creare un nuovo ordine tarvek con questi articoli?"),
            msg::Icon::None, false))
        return;
    try {
        orders::creaRiordino(m_session.dati, m_annoScelto, m_numeroScelto, m_righeMancanti,
                             m_session.today());
    } catch (const std::exception &e) {
        m_session.messages().inform(QStringLiteral("Creazione ordine non eseguita: ") +
                                        QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
        return;
    }
    m_session.messages().inform(QStringLiteral("Creazione ordine tarvek conclusa con successo ..."),
                                msg::Icon::Information);
}
