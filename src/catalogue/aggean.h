#pragma once

#include "platform/ui/form.h"

#include <QStringList>

class Database;
class QLineEdit;
class Printer;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

namespace catalogo {

// The grid's query: the barcodes of the article bound as its one parameter.
const QString &queryEan();
// Prints each barcode as a blank line and a line of drawn EAN-13 bars ("code ean13", size 25);
// a code whose first 12 characters are not all digits prints an empty barcode line. Ends the
// document. False when the printer failed.
bool stampaEan(Printer &printer, const QStringList &codici);

} // namespace catalogo

// aggean "Aggancio Codici Ean ": the barcodes of one article, and their print.
class aggean : public Form
{
    Q_OBJECT
public:
    explicit aggean(Session &session, QWidget *parent = nullptr);

    // The load: the barcodes of the article the card hands over (the card calls it).
    void carica(qint32 codart);

    ui::SqlGridModel *griglia() const { return m_model; }

private:
    void stampa(); // "Stampa Ean"

    Session &m_session;
    qint32 m_codart = 0;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_grid = nullptr;
    QLineEdit *m_codarw = nullptr;
};
