/*
 * Builds the article file for the terminal and gives the window that runs the job. The barcode
 * rows are read first, then the article of each usable barcode is looked up and formatted by
 * rigaAnag, and the whole text is encoded in memory. The window only passes a progress callback,
 * writes the finished bytes in one go and reports the outcome.
 */
#include "terminals/exchange/anagcsv.h"

#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/files/textfile.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"
#include "platform/vb/vb.h"

#include <optional>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

// For "0012345678905" the number is "12345678905": 11 characters, the semicolon and 30 of
// description make 42, and five blanks fill the line to 47. The padding only adds, so a number of
// more than 16 characters gives a longer line.
QString rigaAnag(const QString &eanare, const QString &desart)
{
    // The barcode as a whole number: leading zeros dropped ("0000000000000" gives 0).
    QString number = vb::trim(eanare);
    while (number.size() > 1 && number.startsWith(u'0'))
        number.remove(0, 1);
    // A line break inside the description would cut the record in two on the terminal.
    QString description = desart;
    // Replaced one for one, before the cut to 30 characters, so a CR LF pair becomes two blanks
    // that count towards the width.
    description.replace(u'\r', u' ').replace(u'\n', u' ');
    return (number + u';' + vb::fixed(description, 30)).leftJustified(47, u' ');
}

AnagCsv anagCsv(Database &db, const std::function<void(int, int)> &progress)
{
    AnagCsv out;
    std::vector<std::pair<qint32, QString>> codes;
    QSqlQuery q = db.exec(QStringLiteral("SELECT codare, eanare FROM codean ORDER BY codare"));
    // All rows are collected before the first lookup, so the callback knows the total from its
    // first call.
    while (q.next())
        codes.emplace_back(q.value(0).toInt(), q.value(1).toString());
    QString text;
    for (const auto &[codare, eanare] : codes) {
        // Counted before the checks below, so 0 means that codean itself is empty, not that no
        // barcode was usable.
        ++out.rows;
        if (progress)
            progress(out.rows, int(codes.size()));
        // A barcode that is no number gives no line, as one whose article is missing.
        if (!vb::isNumeric(eanare) || vb::trim(eanare).contains(u',') || vb::trim(eanare).contains(u'.'))
            continue;
        // Looked up once per barcode row: an article with three usable barcodes gives three lines
        // with the same description.
        const auto article =
            db.first(QStringLiteral("SELECT desart FROM articolo WHERE codart = ?"), {codare});
        if (!article)
            continue;
        text += rigaAnag(eanare, article->value(0).toString()) + QStringLiteral("\r\n");
    }
    out.bytes = textfile::toCp1252(text);
    return out;
}

namespace {
using ui::Kind;
const ui::Table &controlliAnagCsv()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 840, 240, 3000, 375, "Attenzione !!!"},
        {"Label2", Kind::Label, 240, 840, 6735, 975,
         "La procedura crea il file c:\\tarvek\\anag.csv da trasmettere al terminalino Datalogic MemorX3."},
        {"Label3", Kind::Label, 240, 2040, 1335, 255, "Nr.articoli"},
        {"Label4", Kind::Label, 1680, 2040, 1335, 255, ""},
        {"ProgressBar1", Kind::Progress, 240, 2400, 6735, 375},
        {"Command1", Kind::Button, 240, 3240, 1815, 855, "Elabora"},
        {"Command2", Kind::Button, 5160, 3240, 1815, 855, "Esci"},
    };
    return table;
}
} // namespace

Ord06aWindow::Ord06aWindow(Session &session, QWidget *parent)
    : Form(QStringLiteral("Ord06a"), session.messages(), parent), m_session(session)
{
    setWindowTitle(vb::trim(session.titolo_configurazione));
    setClientTwips(7230, 4560);
    // The controls must be declared before they can be fetched by name below.
    const ui::Controls &c = declare(controlliAnagCsv());
    m_nrArticoli = c.get<QLabel>("Label3");
    m_count = c.get<QLabel>("Label4");
    m_progress = c.get<QProgressBar>("ProgressBar1");
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 30002);
    // The file named where the clerk finds it on this machine.
    auto *nota = c.get<QLabel>("Label2");
    nota->setWordWrap(true);
    nota->setText(
        QStringLiteral("La procedura crea il file %1 da trasmettere al terminalino Datalogic MemorX3.")
            .arg(QDir::toNativeSeparators(m_session.local(outputFile()))));
    m_elabora = c.get<QPushButton>("Command1");
    on(m_elabora, &QPushButton::clicked, [this] { elabora(); });
    auto *esci = c.get<QPushButton>("Command2");
    connect(esci, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, esci, &QPushButton::click);
    m_progress->hide();
    m_nrArticoli->hide();
}

void Ord06aWindow::elabora()
{
    // A click or key made while the file is built goes nowhere, until its last message.
    BusyScope busy;
    m_progress->setValue(0);
    m_progress->show();
    m_nrArticoli->show();
    int value = 0;
    // The callback runs inside anagCsv, before it returns, so it may hold the local value by
    // reference.
    const AnagCsv csv = anagCsv(m_session.dati, [&](int row, int rows) {
        m_count->setText(QString::number(row));
        // The event loop gets no turn between rows, and setText alone only schedules a paint; the
        // direct repaint makes the count move.
        m_count->repaint();
        // Rounding to a whole step can run ahead of the rows: with 40000 rows the step 0.75 moves
        // the bar by 1, so it reaches 29501 at row 29501 and starts again on the next one.
        if (value > 29500)
            value = 0;
        // With 7 rows the step is 4285.7143 and the sum is rounded at each row: 4286, 8572 and so
        // on up to 30002, the top of the bar's range.
        value = int(vb::roundHalfEven(value + vb::roundHalfEven(30000.0 / rows, 4)));
        ui::showProgress(m_progress, value);
    });
    QString error;
    // Written before the check for an empty table, so an empty codean still leaves a file, with no
    // lines. A failed write returns with the button still showing, and the clerk can try again.
    if (!files::writeWhole(m_session.local(outputFile()), csv.bytes, &error)) {
        m_session.messages().inform(QStringLiteral("Impossibile scrivere ") +
                                        QDir::toNativeSeparators(m_session.local(outputFile())) +
                                        QStringLiteral(": ") + error,
                                    msg::Icon::Critical);
        return;
    }
    if (csv.rows == 0) {
        m_session.messages().inform(QStringLiteral("Attenzione archivio vuoto"), msg::Icon::Critical);
        return;
    }
    m_session.messages().inform(QStringLiteral("Elaborazione terminata,il file %1  è stato preparato")
                                    .arg(QDir::toNativeSeparators(m_session.local(outputFile()))),
                                msg::Icon::Information);
    m_progress->hide();
    // Reached only after a successful run, so the file is made once per opened window.
    m_elabora->hide();
}

} // namespace terminals
