#pragma once

#include <functional>
#include <QString>

class Session;

// What the start-up sequence shows in the main window's controls. The window makes one at each
// load (so the boxes start from their design texts) and shows what the sequence left in it.
struct MainWindowState
{
    bool shape1Visible = false; // the FTP mark
    QString codazw = QStringLiteral("codazi");
    QString desazw = QStringLiteral("ragione sociale");
    QString indirw;
    QString percorso; // caption of the label with the main database path
    bool tessalVisible = false;
    QString filePattern; // program path pattern of the file list File1
};

namespace startup {

// The release text shown at the bottom of the main window.
inline const QString releaseText = QStringLiteral("R.  5.0.2 del 16/11/2020");

// The start-up sequence: paths, printer table, main database path, schema upgrade, shop
// settings, delivery site, expiry of offers. Messages go through the session. Returns false
// when it stopped before the end (the reason has been shown).
// Lays the shipped workbook templates in the data folder where they are missing; one that cannot
// be laid is written to errori.log.
void posaModelli(const Session &s);

// Takes the root for this program: false, the refusal shown, while another program works on it.
// The program asks before its main window is built; run() asks again (a held lock is kept).
bool prendiRadice(Session &session);

// Shows a long step of the start (what an older database lacks: identities, indexes): runs the step, which
// tells how far it went in thousandths from the thread it runs on, and shows the text meanwhile.
using Passo = std::function<void(const std::function<void(int millesimi)> &avanzamento)>;
using MostraPasso = std::function<void(const QString &testo, const Passo &passo)>;

// Without `mostra` the long steps run unseen.
bool run(Session &session, MainWindowState &state, const MostraPasso &mostra = {});

} // namespace startup
