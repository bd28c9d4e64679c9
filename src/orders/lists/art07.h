#pragma once

#include "core/orderentry.h"
#include "orders/lists/art07logic.h"
#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class Session;
namespace ui {
class Controls;
class GridView;
class SqlGridModel;
} // namespace ui

// art07/art07b "Immissione Ordine": the article list, the warehouse articles with the quantity
// already on unsent lines ("Ord"); quantities typed against articles become lines of the order the
// editor handed it. art07b is the same list as a picker for the barcode conversion card.
class art07 : public Form, public OrderEntry
{
    Q_OBJECT
public:
    explicit art07(Session &session, QWidget *parent = nullptr);

    ui::SqlGridModel *griglia() const { return m_model; }
    ui::GridView *flex1() const { return m_flex1; }
    const orders::articoli::Lista &lista() const { return m_lista; }

protected:
    // Handlers, by the model's row and column.
    void cercaDescrizione(); // Enter in ricw
    void cercaEan();         // Enter in codw
    void ordinaPrezzo();     // click on the "Prezzo" header
    virtual void clickCella(int row, int column);
    void quantitaDigitata(const QString &testo); // each change of quanw
    void conferma();                             // "Confermi "
    void uscita();                               // "Uscita"
    // After a catalogue import: the rows read again with the same search; the quantity box lets
    // its article go.
    void rileggiCatalogo();

    enum class Tipo
    {
        Lista,
        Picker
    };
    art07(Session &session, Tipo tipo, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;

    // The steps of the window's making, in turn.
    void aspetto();
    void titoli(const ui::Controls &c);
    void pulsanti(const ui::Controls &c, bool lista);
    void caselleDiRicerca(const ui::Controls &c);
    void grigliaArticoli(const ui::Controls &c, bool lista);
    void seguiAvvisi(bool lista);
    void apertura(bool lista);

    void elenca(const orders::articoli::Lista &lista);
    void vedo();
    qint32 codiceRiga(int row) const;

    Session &m_session;
    Tipo m_tipo;
    orders::articoli::Lista m_lista;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_flex1 = nullptr;
    QLineEdit *m_ricw = nullptr;
    QLineEdit *m_codw = nullptr;
    QLineEdit *m_quanw = nullptr;
    QLabel *m_deslisw = nullptr;
    int m_rigaGriglia = -1;
    qint32 m_articolo = 0;
};

// The same list as a picker for the barcode conversion card ali03: a click on an article hands
// its code and main barcode to the card.
class art07b : public art07
{
    Q_OBJECT
public:
    explicit art07b(Session &session, QWidget *parent = nullptr);

protected:
    void clickCella(int row, int column) override;
};
