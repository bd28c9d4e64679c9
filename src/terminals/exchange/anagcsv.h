#pragma once

#include "platform/ui/form.h"

#include <functional>
#include <QByteArray>
#include <QString>

class Database;
class QLabel;
class QProgressBar;
class QPushButton;
class Session;

namespace terminals {

// The article file of the MemorX3 terminal: one line per barcode whose article exists, in article
// code order: the barcode as a whole number, ";", the description in 30 characters, blanks to 47,
// CR LF, Windows-1252.
struct AnagCsv
{
    QByteArray bytes;
    int rows = 0; // codean rows read (also those whose article is missing)
};
AnagCsv anagCsv(Database &db, const std::function<void(int row, int rows)> &progress = {});

// The line of one barcode and description (without CR LF).
QString rigaAnag(const QString &eanare, const QString &desart);

// Ord06a: writes "c:\tarvek\anag.csv".
class Ord06aWindow : public Form
{
    Q_OBJECT
public:
    explicit Ord06aWindow(Session &session, QWidget *parent = nullptr);
    static QString outputFile() { return QStringLiteral("c:\\tarvek\\anag.csv"); }

private:
    // "Elabora".
    void elabora();

    Session &m_session;
    QLabel *m_nrArticoli = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_elabora = nullptr;
};

} // namespace terminals
