#pragma once

#include "core/orderkey.h"
#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class Session;

// arc04 "Acquisizione Ordini da altri Punti Vendita": takes an order file of another point of sale
// over as a new order, makes it current and opens it in the order editor.
class arc04 : public Form
{
    Q_OBJECT
public:
    explicit arc04(Session &session, QWidget *parent = nullptr);

    // The chosen file (file_ingresso) as a program path; empty before a choice.
    const QString &fileIngresso() const { return m_fileIngresso; }

private:
    // Chooses a file of the list by name; false when it is not listed.
    bool scegliFile(const QString &name);
    // Imports the chosen file.
    void command1Click();
    // The order read and written; true when its file went and the window's work is done.
    bool acquisisci();
    void aggiornaElenco();

    Session &m_session;
    QListWidget *m_file1 = nullptr;
    QLineEdit *m_annow = nullptr;
    QLineEdit *m_numulw = nullptr;
    QLineEdit *m_numerow = nullptr;
    QPushButton *m_command1 = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QString m_nomeScelto;
    OrderKey m_proposta; // the year and first free number shown at opening
    QString m_fileIngresso;
};
