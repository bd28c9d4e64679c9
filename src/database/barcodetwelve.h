#pragma once

#include "database/barcodeholders.h"
#include "platform/db/database.h"

#include <optional>
#include <QString>
#include <unordered_map>

class Statement;

namespace catalogo::holders {

// The look-up of the first barcode whose first 12 characters are a code (VELTRIA's readings): an
// ASCII code of 12 reads, in one statement, the range of the index that holds the barcodes
// beginning with it, from the index alone, then the first added and its article with what a line
// takes of it. In a run, a code whose look-up reads many rows is read once while nothing is
// written, however many readings name it; one answered by a seek is read again, as cheap as a
// look-up of what was kept.
class TwelveLookUp
{
public:
    // inRun: the run's answers are kept until forget(); rowsRead counts the barcodes it reads.
    std::optional<Found> find(Database &db, const QString &code, bool inRun, qint64 &rowsRead);
    // The run is over: its answers go.
    void forget();

private:
    struct Answer
    {
        std::optional<Found> found;
        bool costly = true; // the look-up read more than a seek's few rows
    };
    Answer read(Database &db, const QString &code, qint64 &rowsRead);
    Statement &statement(Database &db);

    Statement *m_statement = nullptr;
    std::unordered_map<QString, Answer> m_answers;
    Database::ChangeStamp m_stamp;
};

} // namespace catalogo::holders
