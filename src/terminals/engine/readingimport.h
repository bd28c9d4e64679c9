#pragma once

#include "terminals/engine/readings.h"
#include "terminals/engine/tracciato.h"

#include <functional>
#include <QDate>
#include <QString>
#include <vector>

class Database;

// The import that turns a reading file into a new order: the header (state "I") and one order
// line per reading whose article is in the catalogue, all in one durable transaction; the reading
// file is renamed aside before it is read and deleted only after the commit; the readings whose article is
// missing come back as a list.
namespace terminals {

// The header values of the new order.
struct OrderTarget
{
    qint32 anno = 0;
    qint32 numero = 0; // proposal: the next free number is taken when it is gone by then
    QDate data;
    qint32 cliente = 1;
    QString dsccliente;
    QString codlis;
};

enum class DeletionRule
{
    DeleteFileRead,
    Keep
};

// Points of a run that an observer is told of (the kill test stops the run there).
enum class ImportStage
{
    Taken,    // the reading file is aside and about to be read
    Committed // the order is committed, the file not yet deleted
};

struct ImportJob
{
    const Tracciato *layout = nullptr;
    QString localPath; // the reading file on this machine
    QString shownPath; // its name as messages show it
    OrderTarget order;
    DeletionRule deletion = DeletionRule::DeleteFileRead;
    std::function<void(int)> progress; // the bar's position after each reading that moves it
    std::function<void(ImportStage)> stage;
};

struct NotFound
{
    enum class Kind
    {
        Barcode, // no article code could be found for the code
        Article  // the article code is not in `articolo`
    };
    Kind kind = Kind::Barcode;
    double quantity = 0;
    QString code; // the code as the report shows it
    int line = 0;
};

struct ImportOutcome
{
    enum class Status
    {
        Done,
        FileMissing,
        Failed
    };
    Status status = Status::Failed;
    qint32 anno = 0;
    qint32 numero = 0;
    int righe = 0; // line number of the last order line written (numero_riga)
    std::vector<NotFound> notFound;
    // Readings left out for a zero, blank or non-numeric quantity: the user is told of them.
    std::vector<NotFound> skipped;
    bool fileDeleted = false;
    // Failed: the file line and the reason; nothing was written and the file is kept.
    int failedLine = 0;
    QString reason;

    bool done() const { return status == Status::Done; }
    // The message of a failed run, naming the file and the line.
    QString failureMessage(const QString &shownPath) const;
    // The message listing the skipped readings; empty when there are none.
    QString skippedMessage() const;
};

// Runs the import on the main database. Never throws.
ImportOutcome importReadings(Database &db, const ImportJob &job);

} // namespace terminals
