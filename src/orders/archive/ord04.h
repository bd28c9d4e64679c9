#pragma once

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// ord04 "Cancella Ordini": deletes a range of orders of one year, and marks every order line as sent.
class ord04 : public Form
{
    Q_OBJECT
public:
    explicit ord04(Session &session, QWidget *parent = nullptr);

private:
    // Deletes the range after the question with its count.
    void command2Click();
    // "Sistema Ordini".
    void command1Click();

    Session &m_session;
    QLineEdit *m_annow = nullptr;
    QLineEdit *m_num1w = nullptr;
    QLineEdit *m_num2w = nullptr;
    QLabel *m_label5 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_esito = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
};
