#pragma once

#include "catalogue/schedaarticolo.h"
#include "platform/ui/form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Session;

// art03/art03a "Visualizzazione Articoli": the article card, one catalogue article with its
// derived prices. art03 stores the alternative unit; art03a, opened from the inventory menu,
// stores nothing, lets its main boxes be typed into and has "Nuovo" to start again.
class art03 : public Form
{
    Q_OBJECT
public:
    enum class Variante
    {
        Card,  // art03
        Extra, // art03a
    };
    explicit art03(Session &session, Variante variante = Variante::Card, QWidget *parent = nullptr);

    QLineEdit *box(const char *name) const;
    const catalogo::Scheda &scheda() const { return m_scheda; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void altriEan();       // "Altri Ean"
    void cliccaUnita();    // a click on umaltw
    void salvaUnita();     // the "OK" button
    void eanDoppioClick(); // a double-click on eanw1
    void nuovo();          // "Nuovo" (art03a)
    void carica();
    void mostra(const catalogo::Scheda &s);

    Session &m_session;
    Variante m_variante;
    catalogo::Scheda m_scheda;
    QLineEdit *m_umaltw = nullptr;
    QLineEdit *m_eanw1 = nullptr;
    QLabel *m_label19 = nullptr;
    QCheckBox *m_flag1w = nullptr;
    QRadioButton *m_mag = nullptr;
    QRadioButton *m_del = nullptr;
};
