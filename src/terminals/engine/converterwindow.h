#pragma once

#include "platform/ui/form.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class Session;

namespace terminals {

// crtpdt3100 "Trasferimento Dati da PDT3100": turns the readings list letture.csv into the PDT3100
// reading file.
class ConverterWindow : public Form
{
    Q_OBJECT
public:
    explicit ConverterWindow(Session &session, QWidget *parent = nullptr);

    // The readings list as a program path, and the file written.
    const QString &readingsList() const { return m_readingsList; }
    static QString outputFile();

private:
    // "Creo file".
    void creoFile();
    void buildControls();
    void load();

    Session &m_session;
    QString m_readingsList;
    QLineEdit *m_datorw = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_annulla = nullptr;
};

} // namespace terminals
