/*
 * Fills a list with text lines fetched over an FTP session that the window itself owns. The
 * constructor builds the controls and makes the first fetch; via_ftp can be called again to
 * refresh the list, and closeEvent ends the session.
 */
#include "download/trxvar.h"

#include "core/session.h"
#include "core/windownames.h"
#include "download/controlloordini.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

using ui::Kind;

const ui::Table &controlliTrxVar()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 240, 120, 7935, 375, "Elenco ordini trasmessi con esito positivo"},
        // One line per received order, without a fixed number of boxes.
        {"Text1", Kind::List, 240, 600, 7935, 4335},
        {"Command1", Kind::Button, 6720, 5100, 1455, 495, "Esci"},
    };
    return table;
}

} // namespace

Trxvar::Trxvar(Session &session, QWidget *parent)
    : Form(win::Trxvar, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controllo Ordini"));
    setClientTwips(8415, 5775);
    setFixedSize(size());
    const ui::Controls &c = declare(controlliTrxVar());
    auto *label1 = c.get<QLabel>("Label1");
    QFont font = label1->font();
    font.setPointSizeF(12);
    label1->setFont(font);
    label1->setStyleSheet(QStringLiteral("color: #0000FF;"));
    m_text1 = c.get<QListWidget>("Text1");
    auto *esci = c.get<QPushButton>("Command1");
    // Escape presses the button, so it takes the same path through closeEvent as a click.
    esci->setShortcut(Qt::Key_Escape);
    connect(esci, &QPushButton::clicked, this, &QWidget::close);
    centre();
    // Comes last because via_ftp writes into m_text1, which has to be set by then.
    guarded([this] { via_ftp(); });
}

void Trxvar::via_ftp()
{
    QStringList righe;
    download::via_ftp(m_session, m_ftp, &righe);
    // Clearing makes a repeated call replace the lines instead of adding to them. It comes after
    // the fetch, so the old lines stay until the new ones are there.
    m_text1->clear();
    m_text1->addItems(righe);
}

QStringList Trxvar::righe() const
{
    QStringList out;
    for (int i = 0; i < m_text1->count(); ++i)
        out << m_text1->item(i)->text();
    return out;
}

void Trxvar::closeEvent(QCloseEvent *event)
{
    m_ftp.disconnect();
    Form::closeEvent(event);
}
