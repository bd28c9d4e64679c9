/*
 * Starts the reception program that belongs to the session's terminal type. The type is compared
 * with the codes of a fixed table, the command of a matching row comes from the settings, and the
 * window checks that the program is there before starting it. Problems are shown one command at a
 * time and do not stop the commands after them.
 */
#include "terminals/exchange/ord06.h"

#include "core/session.h"
#include "platform/files/rootmap.h"
#include "platform/process/processservice.h"
#include "terminals/exchange/terminalsettings.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace terminals {

// No code here is the beginning of another, so a type matches one row at most. A row "PDT" would
// break that: the type PDT3100 would then start two programs.
const std::vector<Ricezione> &ricezioni()
{
    static const std::vector<Ricezione> rows = {
        {"ECO486", "\\tarvek\\aggo.bat"},
        {"MEMORX3", "\\prova\\trasmettiricevi.exe"},
        {"COOP", "\\sm\\SMTrasmetti.exe"},
        {"PDT3100", "\\pdt3100\\scarico.bat"},
        {"PDTCS", "\\pdt3100\\scarico.bat"},
        {"HYPER", "\\pdt3100\\scaricoHY.bat"},
        {"C8000", "\\cipherlab\\ir_read.exe"},
        {"C8001", "\\cipherlab\\8001\\ir_read.exe"},
        {"PDT630", "\\programmi\\pdtdial\\pdtdial.exe"},
        {"FALCON", "\\HVTerminal\\hvterminal.exe"},
    };
    return rows;
}

QStringList comandiRicezione(const Session &session, const QString &tipoTerminale)
{
    QStringList commands;
    for (const Ricezione &r : ricezioni()) {
        const QString code = QString::fromLatin1(r.code);
        // Only the beginning counts: a type "C8001 X" matches C8001 but not C8000, while a type
        // shorter than the code, such as "C80", does not match it.
        if (tipoTerminale.left(code.size()) != code)
            continue;
        // The command is an installation setting: the batch files of the original become scripts.
        const std::optional<QString> command =
            impostazioni::valore(session, QStringLiteral("ricezione/") + code, QString::fromLatin1(r.path));
        // No value means that the settings file could not be read; valore has already told the
        // clerk, so the row is left out without a second message. The drive is put in front here,
        // so a stored command must not carry its own.
        if (command)
            commands << session.unita_disco.text() + *command;
    }
    return commands;
}

namespace {
using ui::Kind;
const ui::Table &controlliOrd06()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 240, 240, 5895, 375, "RICEZIONE ORDINE DA TERMINALINO", nullptr,
         ui::AlignCenter},
        {"Label2", Kind::Label, 240, 840, 5895, 300, "Attenzione !!!"},
        {"Label3", Kind::Label, 240, 1200, 5895, 615,
         "Prima di proseguire accertarsi che il Terminalino sia collegato correttamente al computer ..."},
        {"Frame1", Kind::Group, 240, 1920, 5895, 1095, "Terminalino impostato per il  trasferimento dati"},
        {"terminalew", Kind::Edit, 1200, 360, 3495, 495, "", "Frame1", ui::AlignCenter | ui::ReadOnly},
        {"Label4", Kind::Label, 240, 3240, 5895, 300, "Premere OK per scaricare l'ordine dal Terminalino  "},
        {"Command1", Kind::Button, 240, 4320, 1815, 855, "OK"},
        {"Command2", Kind::Button, 4320, 4320, 1815, 855, "Esci"},
    };
    return table;
}
} // namespace

Ord06Window::Ord06Window(Session &session, QWidget *parent)
    : Form(QStringLiteral("Ord06"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Ricezione Ordine "));
    setClientTwips(6375, 5850);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const ui::Controls &c = declare(controlliOrd06());
    c.get<QLabel>("Label3")->setWordWrap(true);
    m_terminalew = c.get<QLineEdit>("terminalew");
    // Filled once, for display only; ok() reads the type from the session again when it runs.
    m_terminalew->setText(session.tipo_terminale.text());
    m_ok = c.get<QPushButton>("Command1");
    on(m_ok, &QPushButton::clicked, [this] { ok(); });
    auto *esci = c.get<QPushButton>("Command2");
    connect(esci, &QPushButton::clicked, this, &QWidget::close);
    // Kept: Esc presses "OK".
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        // click() also works on a hidden button as long as it is enabled, so without this test a
        // second Esc would start the programs again.
        if (m_ok->isVisible())
            m_ok->click();
    });
}

void Ord06Window::ok()
{
    // Hidden before anything starts and not shown again here, even after a failure, so a new
    // attempt needs the window to be opened anew.
    m_ok->hide();
    for (const QString &command : comandiRicezione(m_session, m_session.tipo_terminale.text())) {
        // The command is a setting: one that steps up a folder names no program.
        if (RootMap::climbs(command)) {
            m_session.messages().inform(RootMap::climbText(command), msg::Icon::Critical);
            continue;
        }
        const QString local = m_session.local(command);
        QString error;
        // Tested before the start so that a missing program, or a folder of that name, gets its
        // own message instead of a general launch error.
        if (!QFileInfo(local).isFile()) {
            m_session.messages().inform(QStringLiteral("Programma di ricezione non trovato: ") + local,
                                        msg::Icon::Critical);
            continue;
        }
        // Started without arguments. Only a failure to launch is reported: how the transfer itself
        // ends is not seen here.
        if (!ProcessService::startDetached(local, {}, &error))
            m_session.messages().inform(QStringLiteral("Impossibile avviare il programma di ricezione ") +
                                            local + QStringLiteral(": ") + error,
                                        msg::Icon::Critical);
    }
}

} // namespace terminals
