#pragma once

#include "platform/ui/form.h"

class QListWidget;
class Session;

// arc03 "Controllo ordini": the order files waiting in the data folder, with their deletion.
class arc03 : public Form
{
    Q_OBJECT
public:
    explicit arc03(Session &session, QWidget *parent = nullptr);

    // Re-reads the file list.
    void aggiornaElenco();

private:
    // "Elimina tutti" after the question.
    void command1Click();

    Session &m_session;
    QListWidget *m_file1 = nullptr;
};
