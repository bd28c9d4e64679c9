#pragma once

#include "catalogue/art06blogic.h"
#include "core/orderentry.h"
#include "platform/ui/form.h"

class QLineEdit;
class QStandardItemModel;
class QTreeView;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// art06b "Consultazione Listino": the catalogue beside its group tree; searches, units and
// quantities typed against articles, and "Conferma", which makes them lines of the order its opener
// handed it (the editor's, following it), or a new order (the main window's "Listino").
class art06b : public Form, public OrderEntry
{
    Q_OBJECT
public:
    explicit art06b(Session &session, QWidget *parent = nullptr);

    // How the grid is laid out after a refill: 1 searches and sorts, 2 a tree click, 3 the
    // supplier search (code column hidden).
    enum class Vista
    {
        Lista = 1,
        Albero = 2,
        Fornitore = 3
    };

    ui::SqlGridModel *griglia() const { return m_model; }
    ui::GridView *flex1() const { return m_flex1; }
    QStandardItemModel *albero() const { return m_albero; }
    const catalogue::listino::Query &query() const { return m_query; }
    int rigaGriglia() const { return m_riga; }

    // Colours of the search boxes.
    static QColor riposo() { return QColor(255, 255, 192); }
    static QColor inUso() { return QColor(255, 255, 0); }
    static QColor vuota() { return QColor(255, 192, 255); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cercaCodice();      // Enter in codw
    void cercaEan();         // Enter in gruw
    void cercaDescrizione(); // Enter in ricw
    void cercaFornitore();   // Enter in forw
    void clickAlbero(const QModelIndex &index);
    void ordinaPrezzo();
    void clickCella(int row, int column);
    void doppioClick(int row, int column);
    void quantitaDigitata(const QString &testo);
    void rigaSuccessiva(); // Down in quanw
    void conferma();
    // After a catalogue import: the tree, the title and the rows read again, the same search
    // kept; the quantity box lets its row go (the rows may have moved).
    void rileggiCatalogo();

    void refill(const catalogue::listino::Query &query, Vista vista);
    void vedoArticoli(Vista vista);
    void vedoAlbero();
    void chiaroRicerca();
    static void colora(QLineEdit *box, const QColor &colour);
    qint32 codiceRiga(int row) const;
    void ripristinaListinoMain();

    Session &m_s;
    catalogue::listino::Query m_query;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_flex1 = nullptr;
    QTreeView *m_tree = nullptr;
    QStandardItemModel *m_albero = nullptr;
    QLineEdit *m_deslisw = nullptr;
    QLineEdit *m_deslisw2 = nullptr;
    QLineEdit *m_ricw = nullptr;
    QLineEdit *m_gruw = nullptr;
    QLineEdit *m_forw = nullptr;
    QLineEdit *m_codw = nullptr;
    QLineEdit *m_quanw = nullptr;
    // The group and sub-group of the last tree click as stored (the boxes show them padded or
    // with doubled apostrophes).
    QString m_gruppo;
    QString m_sottogruppo;
    Vista m_vista = Vista::Lista; // the layout of the rows shown
    int m_riga = -1;              // the quantity's target row; -1: none
    int m_colonna = -1;           // its column: only "Colli" takes quantities
};
