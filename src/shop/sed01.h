#pragma once

#include "platform/ui/form.h"

#include <QtGlobal>

class QLineEdit;
class QPlainTextEdit;
class Session;

// sed01 "Visualizza/Modifica  Sedi di Consegna": the card of one delivery site, for the number
// codice_sede held when it opened (0: a new site under the next number).
class sed01 : public Form
{
    Q_OBJECT
public:
    explicit sed01(Session &session, QWidget *parent = nullptr);

    qint16 numero() const { return m_numero; }
    QPlainTextEdit *note() const { return m_note; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Checks and writes the site; false (nothing written) when a required box is empty. A click
    // on the save button then closes the card and opens the list again; Enter on it stays.
    bool creo();
    void salvaEChiudi(); // click on the save button
    void indietro();     // back button
    void evidenzia(QWidget *box);
    void grigio(QWidget *tranne = nullptr);
    static void sfondo(QWidget *box, const QColor &colore);
    void tornaAllaLista();

    Session &m_s;
    qint16 m_numero = 0;
    QPlainTextEdit *m_note = nullptr;
    std::vector<QWidget *> m_invio; // the Enter key's path through the card
};
