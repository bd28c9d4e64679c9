#pragma once

#include "platform/ui/form.h"

#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class Session;

namespace terminals {

// A row of the launch table: the terminal-type code and the program it starts.
struct Ricezione
{
    const char *code;
    const char *path; // the first value of the row's setting: a path under unita_disco
};
const std::vector<Ricezione> &ricezioni();

// The programs that the terminal type starts (program paths, in the table's order): each row whose
// code is the type's beginning (case-sensitive), its command read from the settings.
QStringList comandiRicezione(const Session &session, const QString &tipoTerminale);

// Ord06 "Ricezione Ordine ": starts the terminal's transfer program, detached, not waited for.
class Ord06Window : public Form
{
    Q_OBJECT
public:
    explicit Ord06Window(Session &session, QWidget *parent = nullptr);

private:
    // "OK".
    void ok();

    Session &m_session;
    QLineEdit *m_terminalew = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace terminals
