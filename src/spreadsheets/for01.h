#pragma once

#include "platform/ui/form.h"
#include "spreadsheets/listinofornitore.h"

#include <array>
#include <memory>

class Office;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class Session;

// for01 "Iportazione Listino Fornitore": the column mapping of the supplier price list (tab
// "Parametri"), kept in the shop record, and the import that replaces the catalogue with a
// workbook of "C:\tarvek\" (tab "Importa Listino ").
class for01 : public Form
{
    Q_OBJECT
public:
    explicit for01(Session &session, QWidget *parent = nullptr);
    ~for01() override;

    // The fields ticked, with the columns chosen on screen.
    fogli::Colonne colonne() const;
    const fogli::EsitoListino &esito() const { return m_esito; }

private:
    // `anagr`: the mapping of the shop record onto the screen.
    void anagr();
    // "Conferma dati modificati", "Elimina Fornitore", "Importa".
    void conferma();
    void eliminaFornitore();
    void importa();
    void scegliFile(const QString &nome);

    Session &m_session;
    std::shared_ptr<Office> m_office;
    fogli::EsitoListino m_esito;
    std::array<QCheckBox *, fogli::campiListino + 1> m_check{};
    std::array<QComboBox *, fogli::campiListino + 1> m_posiz{};
    std::array<QLineEdit *, fogli::campiListino + 1> m_risultato{};
    QLineEdit *m_codfow = nullptr, *m_desforw = nullptr, *m_decw = nullptr;
    QLineEdit *m_numfatw = nullptr, *m_inizw = nullptr, *m_finew = nullptr, *m_artw = nullptr;
    QListWidget *m_file1 = nullptr;
};
