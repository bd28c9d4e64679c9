#pragma once

#include "platform/ui/form.h"

class QLabel;
class Session;

// agg_software "Aggiornamento Software": fetches a new release of the program, checks it and,
// when the user agrees, writes it into the program's folder. The main window closed itself when
// it opened this one: it comes back unless the program was updated.
class agg_software : public Form
{
    Q_OBJECT
public:
    explicit agg_software(Session &session, QWidget *parent = nullptr);

    // Where the release goes: the program's own folder unless a test says otherwise.
    void setCartellaProgramma(const QString &folder) { m_programma = folder; }

private:
    // "Scarica" and "Annulla".
    void command1Click();
    void command2Click();

    Session &m_session;
    QString m_programma;
    QLabel *m_attendere = nullptr;
};
