/*
 * Lists the current customer's sites in a grid and passes the chosen one to the card window
 * through codice_sede in the session. A click stores the row's number there, the insert button
 * stores 0, and the view and delete buttons act on whatever it then holds. The constructor
 * declares the controls, binds the model and connects the signals before it runs the query; a
 * successful deletion runs the query again. The database rules are left to shop::sedi.
 */
#include "shop/sed02.h"

#include "core/session.h"
#include "core/windownames.h"
#include "platform/ui/sqlgridmodel.h"
#include "shop/sedilogic.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

using namespace shop::sedi;

namespace {

using ui::Kind;

// The constructor finds the controls by these names. The three labels fill the top band: 1500 +
// 1200 + 6825 = 9525, the client width it sets.
const ui::Table &controlliSed02()
{
    static const ui::Table t = {
        {"Label2", Kind::Label, 0, 0, 1500, 495, "Cliente", nullptr, ui::AlignCenter},
        {"Label3", Kind::Label, 1500, 0, 1200, 495, "", nullptr, ui::AlignCenter},
        {"Label1", Kind::Label, 2700, 0, 6825, 495},
        {"flex1", Kind::Grid, 15, 510, 9495, 3615},
        {"Command1", Kind::Button, 120, 4200, 1800, 795, "Inserimento", nullptr, ui::None, 0,
         "Crea  Nuova Sede"},
        {"Command2", Kind::Button, 2040, 4200, 1800, 795, "Elimina"},
        {"Command3", Kind::Button, 3960, 4200, 2400, 795, "Visualizza/Modifica"},
        {"Command6", Kind::Button, 8400, 4200, 975, 795, "", nullptr, ui::None, 0, "Uscita programma"},
    };
    return t;
}

// Same names and order as the columns of listaSql; clickRiga reads "Codice" by name, so a renamed
// column must change in all three places.
ui::Columns colonneSed02()
{
    using ui::Cell;
    return {{"Codice", 800, Cell::Number},
            {"Descrizione", 3200},
            {"Indirizzo", 3500},
            {"Città", 2000},
            {"codcliente", 3000, Cell::Number}};
}

} // namespace

sed02::sed02(Session &session, QWidget *parent) : Form(win::sed02, session.messages(), parent), m_s(session)
{
    setWindowTitle(QStringLiteral("Sedi di Consegna"));
    setClientTwips(9525, 5085);
    const ui::Controls &c = declare(controlliSed02());

    QFont titolo(QStringLiteral("Times New Roman"), 18);
    titolo.setBold(true);
    titolo.setItalic(true);
    const struct
    {
        const char *nome;
        QColor sfondo;
    } band[] = {{"Label2", QColor(255, 192, 128)},
                {"Label3", QColor(255, 255, 192)},
                {"Label1", QColor(255, 255, 192)}};
    for (const auto &b : band) {
        auto *l = c.get<QLabel>(b.nome);
        l->setFont(titolo);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        p.setColor(QPalette::Window, b.sfondo);
        l->setPalette(p);
        // A label does not paint its own background by default: without this the Window colour of
        // the palette would not show.
        l->setAutoFillBackground(true);
    }
    c.get<QLabel>("Label3")->setText(QString::number(m_s.codice_cliente));
    c.get<QLabel>("Label1")->setText(m_s.nome_cliente.text());

    m_model = new ui::SqlGridModel(colonneSed02(), this);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex1->setModel(m_model);
    m_flex1->setFixedColumnTwips(200);
    on(m_flex1, &QTableView::clicked, [this](const QModelIndex &i) { clickRiga(i.row()); });
    on(m_flex1, &QTableView::doubleClicked, [this](const QModelIndex &i) { doppioClick(i.row()); });

    auto *inserisci = c.get<QPushButton>("Command1");
    inserisci->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    on(inserisci, &QPushButton::clicked, [this] { inserimento(); });
    // The grid would frame its first cell on taking the focus: no row is chosen until a click.
    inserisci->setFocus();
    auto *cancella = c.get<QPushButton>("Command2");
    cancella->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cancella->setShortcut(QKeySequence(Qt::Key_Escape));
    on(cancella, &QPushButton::clicked, [this] { elimina(); });
    auto *vedi = c.get<QPushButton>("Command3");
    vedi->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    on(vedi, &QPushButton::clicked, [this] { visualizza(); });
    auto *esci = c.get<QPushButton>("Command6");
    esci->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    on(esci, &QPushButton::clicked, [this] { close(); });

    // Needs m_model and m_flex1 already set and joined, so it stays after the grid's set-up.
    elenca();
    centre();
}

// Reads the customer from the session at each run and lays the columns again after the new rows.
// It leaves codice_sede as it is.
void sed02::elenca()
{
    m_model->run(m_s.dati, listaSql(), {m_s.codice_cliente});
    m_flex1->layColumns();
}

// A row outside the model leaves the earlier choice in place.
void sed02::clickRiga(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        m_s.codice_sede = qint16(m_model->value(row, QStringLiteral("Codice")).toInt());
}

// Tests the row itself although clickRiga does too: clickRiga would just return, and the card
// would then open on the site chosen before.
void sed02::doppioClick(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    clickRiga(row);
    apriScheda();
}

// Here 0 means that no site is chosen; a double click opens the card without this test.
void sed02::visualizza()
{
    if (m_s.codice_sede == 0) {
        m_s.messages().inform(msgSelezionare, msg::Icon::Critical);
        return;
    }
    apriScheda();
}

void sed02::inserimento()
{
    // Drops the site of an earlier click, which the card would otherwise receive in place of a new
    // one.
    m_s.codice_sede = 0;
    apriScheda();
}

// The common last step of the three ways to the card. It takes no argument, so codice_sede must be
// set before the call.
void sed02::apriScheda()
{
    m_s.windows().unload(codeName());
    m_s.windows().show(win::sed01);
}

void sed02::elimina()
{
    Session &s = m_s;
    if (!s.messages().askYesNo(msgConfermaEliminazione, msg::Icon::None, false))
        return;
    // The full qualification is needed: inside the class a plain elimina finds the member, not the
    // function that works on the database.
    switch (shop::sedi::elimina(s.dati, s.codice_cliente, s.codice_sede)) {
    case Eliminazione::Eliminata:
        elenca();
        break;
    case Eliminazione::Negozio:
        s.messages().inform(msgNegozio, msg::Icon::Critical);
        break;
    case Eliminazione::Usata:
    case Eliminazione::NonTrovata:
        s.messages().inform(msgNonEliminabile, msg::Icon::Critical);
        break;
    }
}
