#pragma once

#include "platform/ui/form.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class Session;

// prt02 "Stampa Listino Articoli": the printable price list as a PDF with its group index, and the
// catalogue workbook ("Esporta").
class prt02 : public Form
{
    Q_OBJECT
public:
    explicit prt02(Session &session, QWidget *parent = nullptr);

    QString stato() const;

private:
    // The goods-type choice: 0 Surgelati .. 4 Tutti.
    void scegliTipo(int scelta);
    void creaPdf();
    void esporta();
    void aggiungiStato(const QString &message);

    Session &m_session;
    QRadioButton *m_tipi[5] = {};
    QLineEdit *m_cntw = nullptr;
    QLineEdit *m_nomefile = nullptr;
    QPlainTextEdit *m_txtStatus = nullptr;
};
