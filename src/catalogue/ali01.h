#pragma once

#include "platform/ui/form.h"

#include <QSqlTableModel>

class Database;
class MessageService;
class Session;
namespace ui {
class GridView;
}

namespace conversione {

// The rows of one supplier of eanconv, editable in place: each changed row is written as the
// grid leaves it, once it holds a supplier, values its fields can hold and a barcode not yet
// in the table for that supplier; otherwise a message says why and the row goes back. The last
// line is an empty one for a new row.
class ModelloFiltro : public QSqlTableModel
{
    Q_OBJECT
public:
    ModelloFiltro(Database &db, MessageService &messages, QObject *parent = nullptr);

    void scegliFornitore(int fornitore);
    bool select() override;
    bool submit() override;
    // The line for a new row.
    int rigaNuova() const { return rowCount() - 1; }
    // Writes the pending changes. A row its checks refuse goes back to what the table holds; a
    // write the database refuses (held by another program) is told, and the typed values stay.
    bool scrivi();

protected:
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool updateRowInTable(int row, const QSqlRecord &values) override;

private:
    // The reason a row cannot be written, or empty; fills in the barcode as 13 characters.
    QString controlla(QSqlRecord &values, const QSqlRecord *prima) const;

    Database &m_db;
    MessageService &m_messages;
    bool m_rifiutata = false; // a row failed its checks in the last write
};

} // namespace conversione

// ali01 "Tabella fattori moltiplicatori/divisori": the conversion table of supplier 1, 2 or 3 as
// an editable grid.
class ali01 : public Form
{
    Q_OBJECT
public:
    explicit ali01(Session &session, QWidget *parent = nullptr);

    conversione::ModelloFiltro *modello() const { return m_model; }
    ui::GridView *griglia() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fornitore(int numero); // "Fornitore 1" .. "Fornitore 3"
    void eliminaSelezionate();  // Del on the selected rows

    Session &m_session;
    ui::GridView *m_grid = nullptr;
    conversione::ModelloFiltro *m_model = nullptr;
};
