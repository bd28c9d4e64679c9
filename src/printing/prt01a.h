#pragma once

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// prt01a "Stampanti": prints the inventory of the year and month typed.
class prt01a : public Form
{
    Q_OBJECT
public:
    explicit prt01a(Session &session, QWidget *parent = nullptr);

    void stampa();
    // The year and month to print, as the window that opened this one typed them.
    void periodo(const QString &anno, const QString &mese);

private:
    // The print of the period typed; true when it was handed over.
    bool stampaPeriodo();

    Session &m_session;
    QLineEdit *m_annow = nullptr;
    QLineEdit *m_mesew = nullptr;
    QPushButton *m_command1 = nullptr;
    QLabel *m_label1 = nullptr;
};
