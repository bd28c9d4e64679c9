#pragma once

#include "platform/ui/form.h"

class QLabel;
class Session;

// trxManuale "Scarica Manuale": downloads the user manual into \Programmi\Vund.
class trxManuale : public Form
{
    Q_OBJECT
public:
    explicit trxManuale(Session &session, QWidget *parent = nullptr);

private:
    // "Scarica" and "Annulla".
    void command1Click();
    void command2Click();

    Session &m_session;
    QLabel *m_attendere = nullptr;
};
