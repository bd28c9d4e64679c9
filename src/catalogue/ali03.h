#pragma once

#include "catalogue/conversione.h"
#include "platform/ui/form.h"

#include <array>

class QLineEdit;
class Session;

// ali03 "Visualizzazione Articoli": the barcode conversion card, one row of eanconv for the
// supplier and barcode the list hands over (codice_fornitore, ean_corrente).
class ali03 : public Form
{
    Q_OBJECT
public:
    explicit ali03(Session &session, QWidget *parent = nullptr);

    conversione::Scheda &scheda() { return m_scheda; }
    QLineEdit *box(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void eanDigitato(const QString &testo); // each typed change of eanw
    void invioEan();                        // Enter in eanw
    void invioAlternativo();                // Enter in eanaltw(k)
    void fattoreDigitato(int k, const QString &testo);
    void azioneDoppioClick(int k);
    void conferma();                                        // "Conferma"
    void elimina();                                         // "Elimina"
    void articoloScelto(qint32 codice, const QString &ean); // the article picker chose one
    // Writes the card's texts into its boxes, all but the one being typed in.
    void mostra(QLineEdit *salvo = nullptr);
    void chiudi();

    Session &m_session;
    conversione::Scheda m_scheda;
    std::vector<std::pair<QLineEdit *, QString *>> m_boxes;
    QLineEdit *m_eanw = nullptr;
    std::array<QLineEdit *, 4> m_modi{};
};
