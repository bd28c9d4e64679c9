#pragma once

#include "platform/ui/form.h"

class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// sed02 "Sedi di Consegna": the delivery sites of the current customer; a click chooses one
// (codice_sede), the buttons open its card, a new card or delete it.
class sed02 : public Form
{
    Q_OBJECT
public:
    explicit sed02(Session &session, QWidget *parent = nullptr);

    ui::SqlGridModel *griglia() const { return m_model; }

private:
    void clickRiga(int row);
    void doppioClick(int row);
    void visualizza();
    void inserimento();
    void elimina();
    void elenca();
    void apriScheda();

    Session &m_s;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_flex1 = nullptr;
};
