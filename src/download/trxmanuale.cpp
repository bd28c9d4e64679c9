/*
 * Offers a manual for download from a small fixed-size window with two buttons. The constructor
 * keeps the label that aspettoServer returns, and a click on Command1 hands it to conClessidra
 * together with the lambda that runs the download. Both buttons end by closing the window.
 */
#include "download/trxmanuale.h"

#include "core/session.h"
#include "core/windownames.h"
#include "download/aggiornasoftware.h"
#include "download/aspettoserver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

using ui::Kind;

const ui::Table &controlliTrxManuale()
{
    // Built on the first call and kept for later windows, so the returned reference stays valid.
    // Label2 is placed inside Shape1: 120 on each side makes its width 6735 - 240 = 6495.
    static const ui::Table table = {
        {"Shape1", Kind::Panel, 240, 240, 6735, 1935},
        {"Label2", Kind::Label, 120, 120, 6495, 1695,
         "Questo programma permette di scaricare il Manuale Gestione Ordini: una guida pratica per imparare "
         "ad "
         "usare Vund",
         "Shape1", ui::AlignCenter | ui::WordWrap},
        {"Label3", Kind::Label, 240, 2400, 6735, 615, "Attendere...", nullptr, ui::AlignCenter | ui::Hidden},
        {"Command1", Kind::Button, 1560, 3240, 1815, 495, "&Scarica", nullptr, ui::None, 0,
         "Scarica Manuale"},
        {"Command2", Kind::Button, 3840, 3240, 1815, 495, "&Annulla", nullptr, ui::None, 0, "stop"},
        {"Label1", Kind::Label, 5400, 3840, 1695, 255, "HAVRIMON ", nullptr, ui::AlignRight},
    };
    return table;
}

} // namespace

trxManuale::trxManuale(Session &session, QWidget *parent)
    : Form(win::trxManuale, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Scarica Manuale"));
    setClientTwips(7215, 4200);
    // Must follow setClientTwips, because it freezes whatever size the window has at this moment.
    setFixedSize(size());
    const ui::Controls &c = declare(controlliTrxManuale());
    m_attendere = download::aspettoServer(c, "Label2", false, "Label3");
    auto *firma = c.get<QLabel>("Label1");
    QFont algerian(QStringLiteral("Algerian"));
    algerian.setPointSizeF(9.75);
    algerian.setBold(true);
    algerian.setItalic(true);
    firma->setFont(algerian);
    firma->setStyleSheet(QStringLiteral("color: #0000FF;"));
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { command1Click(); });
    on(c.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { command2Click(); });
}

void trxManuale::command1Click()
{
    const bool scaricato = download::conClessidra<bool>(
        [this](const std::function<void()> &attendere) {
            return download::scaricaManuale(m_session, attendere);
        },
        m_attendere);
    // A false result brings up the main window before this one closes; a true result goes straight
    // to the close.
    if (!scaricato)
        m_session.windows().show(win::Main);
    close();
}

void trxManuale::command2Click()
{
    close();
}
