#pragma once

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
class Session;

namespace terminals::telxon {

// Trxinvent "Trasferimento Dati inventario da Telxon ": the Telxon inventory file stored as the
// inventory of the year and month typed; "Stampa Inventario" then opens the inventory print.
class Trxinvent : public Form
{
    Q_OBJECT
public:
    // Runs the load; nullptr (after its message) when the Telxon inventory file is not there.
    static Trxinvent *create(Session &session, QWidget *parent = nullptr);

    const QString &readingFile() const { return m_readingFile; }

private:
    // "Crea Inventario", "Stampa Inventario".
    void creaInventario();
    void stampaInventario();
    Trxinvent(Session &session, QWidget *parent);
    bool load();

    Session &m_session;
    QString m_readingFile; // program path
    QLineEdit *m_annow = nullptr;
    QLineEdit *m_mesew = nullptr;
    QPushButton *m_command1 = nullptr; // "Crea Inventario"
    QPushButton *m_command4 = nullptr; // "Stampa Inventario"
};

} // namespace terminals::telxon
