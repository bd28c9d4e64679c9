#pragma once

#include "core/currentorder.h"
#include "orders/editor/ordermodel.h"
#include "platform/ui/form.h"
#include "platform/vb/currency.h"

#include <functional>
#include <memory>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class GridView;
}
class OrderLinesModel;
class PrinterFactory;
class Session;

// ord02 "Gestione Ordini ": the order editor, one order's header, its lines in a grid and totals.
// It shows the session's current order and follows the current-order hand-over; every button acts
// on the order it loaded, whatever was written into the session since.
class ord02 : public Form
{
    Q_OBJECT
public:
    explicit ord02(Session &session, QWidget *parent = nullptr);
    ~ord02() override;

    // Window state that other windows read.
    const QString &tipoMerce() const { return m_tipoMerce; }
    const QString &stampanteScelta() const { return m_stampanteScelta; }
    Currency totaleOrdine() const { return m_totaleOrdine; }
    const orders::LineQuery &rigaQuery() const { return m_query; }
    OrderLinesModel *righe() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void costruisci();
    void caltot();
    void caltot2();
    void vedo();
    // Re-reads the grid's lines with the current query (no layout).
    void rileggi();
    // After another window wrote lines (the hand-over tells): the page from prima_riga, the
    // header's totals, vedo.
    void aggiornaRighe(qint32 daRiga = 0);
    // The price list or the article list opened by "Listino" gives the editor back when it closes.
    void ripristinaListino();
    void riempiElenchi();
    void carica();
    void apriRighe(const orders::LineQuery &query);
    void mostraTotali(const std::optional<orders::OrderTotals> &totals);
    // Opens a quick-entry panel (Ord01 or Ord01b) beside the grid: riga is the line it works on,
    // 0 for new lines at the end.
    QWidget *apriPannello(const QString &codeName, qint32 riga);
    // Places the panel low on the screen and the editor above it, its grid shortened where the
    // screen is too low for both; gives the editor's own layout back when the panel goes.
    void faiPosto(QWidget *pannello);
    void ripristinaPosto();
    // The grid gives up (negative: takes back) pixels at its bottom; what lies below follows it.
    void accorciaGriglia(int pixels);
    // Scrolls the grid to the line the panel works on.
    void mostraRigaInLavoro();
    // Before a step that works through the session's current order: the editor's order is made
    // current again (and announced) when something left another one there.
    void riprendi();
    // Before following another order: the editor holds its order no more, and an order left
    // without lines goes once no window holds it (a list it opened may still write into it).
    void lasciaOrdineVuoto();
    // The entry buttons follow the order's state: only an order still to send takes lines.
    void abilitaInserimento(bool daInviare);
    // The order's state as the editor shows it, and the entry buttons that follow it.
    void mostraStato();
    // The site the order's header holds, in the site box and its code.
    void mostraSede(const orders::SedeTestata &sede);
    // Runs a line change of the grid. One the store refuses (a line already sent) is told, the grid
    // showing the lines as stored: false.
    bool accettata(const std::function<void()> &cambia);
    // A cell of the grid's row changed by the clerk: the cell shows the value, the store writes it
    // to the line. The line's new total; nothing when the store refused it or has no such line.
    using CambioRiga = std::optional<Currency> (*)(Database &, qint32, qint32, qint32, const QString &);
    std::optional<Currency> cambiaCella(int row, int column, const QString &value, CambioRiga cambia);

    void clickGriglia(const QModelIndex &index);
    void passoUnita(int row);
    void quantitaCambiata(const QString &text);
    void eliminaRigaCorrente();
    void scorri(bool avanti);
    void cercaEan(const QString &text);
    void cercaDescrizione(const QString &text);
    void sedeScelta(int index);

    void listino();
    void inserimentoVeloce();
    // The windows the two entry buttons open (they follow the settings).
    QString finestraListino() const;
    QString finestraVeloce() const;
    void adattaColonne();
    void eliminaOrdine();
    void visualizza();
    void stampa();
    void esporta();
    void uscita();
    void stampaSu(const QString &stampante, bool apri = false);

    Session &m_s;
    QPointer<CurrentOrderHandOver> m_handOver;
    // The order the editor loaded, as the session held it then.
    std::optional<CurrentOrder> m_ordine;
    OrderLinesModel *m_model = nullptr;
    orders::LineQuery m_query;
    QString m_tipoMerce;
    QString m_stampanteScelta;
    Currency m_totaleOrdine;
    int m_rigaGriglia = 0;        // grid row last clicked, from 1; 0 = none
    QPointer<QWidget> m_pannello; // the quick-entry panel while it is open
    bool m_scrivo = false;        // while the editor writes itself: its grid and boxes follow
    qint32 m_rigaInLavoro = 0;    // the line the panel opened on; 0 = the last line
    int m_accorciata = 0;         // pixels the grid gave up to the panel

    // Controls under their code names (also their object names).
    QLineEdit *numerw = nullptr;
    QLineEdit *statow = nullptr;
    QLineEdit *dataw = nullptr;
    QComboBox *DBCombo1 = nullptr;
    QLineEdit *codcliw = nullptr;
    QComboBox *DBCombo2 = nullptr;
    QLineEdit *codsedw = nullptr;
    QLineEdit *codw = nullptr;
    QLineEdit *ricw = nullptr;
    ui::GridView *flex1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *quanw = nullptr;
    QLineEdit *txtimp = nullptr;
    QLineEdit *txttiva = nullptr;
    QLineEdit *txttot = nullptr;
    QLineEdit *totcow = nullptr;
    QLineEdit *artiw = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command6 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Command9 = nullptr;
};
