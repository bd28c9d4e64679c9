#pragma once

#include "platform/net/ftpsession.h"
#include "platform/ui/form.h"

class QListWidget;
class Session;

// Trxvar "Controllo Ordini": the shop's order files that the consortium's order server received,
// one line each, as many as there are. Read only; the connection stays open until "Esci".
class Trxvar : public Form
{
    Q_OBJECT
public:
    explicit Trxvar(Session &session, QWidget *parent = nullptr);

    // The lines shown.
    QStringList righe() const;

    void via_ftp();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Session &m_session;
    net::FtpSession m_ftp;
    QListWidget *m_text1 = nullptr;
};
