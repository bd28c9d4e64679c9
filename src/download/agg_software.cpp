/*
 * Builds a small fixed-size window from a control table and ties its two buttons to the two ways
 * out of it. One runs the update and waits for its outcome, the other skips it. Both end by
 * closing the window, and the main window is shown first unless the outcome is Aggiornato.
 */
#include "download/agg_software.h"

#include "core/session.h"
#include "core/windownames.h"
#include "download/aggiornasoftware.h"
#include "download/aspettoserver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

using ui::Kind;

// The constructor looks controls up by these names, so one renamed here must be renamed there too.
const ui::Table &controlliAggSoftware()
{
    static const ui::Table table = {
        {"Shape1", Kind::Panel, 240, 240, 6735, 1695},
        {"Label3", Kind::Label, 120, 120, 6495, 1455,
         "Questo programma procederà al download e all' aggiornamento del software Vund", "Shape1",
         ui::AlignCenter | ui::WordWrap},
        {"Label4", Kind::Label, 240, 2160, 6735, 615, "Attendere...", nullptr, ui::AlignCenter | ui::Hidden},
        {"Command1", Kind::Button, 1560, 3000, 1815, 495, "&Scarica"},
        {"Command2", Kind::Button, 3840, 3000, 1815, 495, "&Annulla"},
    };
    return table;
}

} // namespace

// The folder set here is only a default: the click reads m_programma when it runs, so
// setCartellaProgramma counts until then.
agg_software::agg_software(Session &session, QWidget *parent)
    : Form(win::agg_software, session.messages(), parent), m_session(session),
      m_programma(QCoreApplication::applicationDirPath())
{
    setWindowTitle(QStringLiteral("Aggiornamento Software"));
    setClientTwips(7215, 3735);
    // Freezes the size just set, so it must follow setClientTwips.
    setFixedSize(size());
    const ui::Controls &c = declare(controlliAggSoftware());
    m_attendere = download::aspettoServer(c, "Label3", true, "Label4");
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { command1Click(); });
    on(c.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { command2Click(); });
}

void agg_software::command1Click()
{
    const download::AggiornamentoSoftware esito = download::conClessidra<download::AggiornamentoSoftware>(
        [this](const std::function<void()> &attendere) {
            return download::aggiornaSoftware(m_session, m_programma, attendere);
        },
        m_attendere);
    // After an update the program ends with this window, unless another is open: the new
    // release starts next time.
    if (esito.esito != download::EsitoSoftware::Aggiornato)
        m_session.windows().show(win::Main);
    close();
}

void agg_software::command2Click()
{
    // Shown before the close, so that this is not the last open window, whose closing would end
    // the program.
    m_session.windows().show(win::Main);
    close();
}
