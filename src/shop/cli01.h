#pragma once

#include "platform/ui/form.h"

#include <array>
#include <QHash>
#include <QSqlRecord>
#include <QVariantMap>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTabBar;
class Session;

namespace invoices {
struct Partner;
}

// cli01 "Gestione Clienti": the shop record (clienti row 1) with every setting of the
// installation. The options change only the window's own values; the save writes the record
// and reopens the main window, whose load copies it into the session again.
class cli01 : public Form
{
    Q_OBJECT
public:
    explicit cli01(Session &session, QWidget *parent = nullptr);

    // The value an option group or the terminal type would write now, by field ("cc", "cash",
    // "arro", "iper", "tiposcarico", "soloexe", "tipofilefatture", "listino").
    QString valore(const QString &campo) const { return m_valori.value(campo); }
    QTabBar *schede() const { return m_schede; }

private:
    // Save button: false (nothing written, the window stays) when a check refuses the boxes or the
    // partners' file cannot be written.
    bool salva();
    // The steps of salva: the boxes checked (the partners read from theirs); the mail password kept
    // in the keyring (true: it could not be); the record's row made of the boxes and options (and
    // the port it holds); the partners' file and the record written, the main window loaded anew.
    bool caselleValide(std::array<invoices::Partner, 2> &partner);
    bool passwordPersa();
    QVariantMap rigaDelNegozio(qint32 &porta);
    bool scrivi(const std::array<invoices::Partner, 2> &partner, const QVariantMap &row, qint32 porta,
                bool passwordPersa);
    void sedi(); // "Sedi/Clienti"
    void scegliListino(int index);
    void mostraScheda(int tab);
    void anagr(const QSqlRecord &record);
    void seleziona(const QString &campo, const QString &valore);
    void nessuna(const QString &campo);
    QLineEdit *box(const char *nome) const;
    bool spunta(const char *nome) const;

    Session &m_s;
    QTabBar *m_schede = nullptr;
    QComboBox *m_listini = nullptr;
    QHash<QString, QString> m_valori;
    QHash<QString, QButtonGroup *> m_gruppi; // by field
    QVariant m_codpagamento = 0;
    // The mail account as loaded, so that an unchanged password is not written again.
    QString m_mittente, m_server, m_password;
    bool m_passwordInChiaro = false;
};
