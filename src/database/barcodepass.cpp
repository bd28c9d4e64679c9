/*
 * Reads codean in rowid order and offers its barcodes, nulls left out, to a Pass, so that the
 * holder a code takes is the one with the least rowid; the same rows feed the survey when one is
 * given. Reading stops once no code is pending, unless a survey needs the remaining rows.
 */
#include "database/barcodematcher.h"
#include "database/barcoderoutes.h"
#include "database/barcodesurvey.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/textmatch.h"

namespace catalogo::holders {

void byPass(Database &db, CodeMatcher &codes, Survey *along, qint64 &rowsRead,
            const std::function<void()> &alive)
{
    CodeMatcher::Pass pass(codes);
    Statement &rows =
        keptStatement(db, QStringLiteral("SELECT rowid, eanare, codare FROM codean ORDER BY rowid"));
    std::u32string folded;
    // A row's rowid and article are read only where it holds a code.
    const auto taken = [&pass, &rows](bool held) {
        if (held)
            pass.row(rows.integer(0), qint32(rows.integer(2)));
    };
    while ((pass.open() || along) && rows.step()) {
        // True when the count reaches a multiple of 16384; it goes on from the caller's count, not
        // from zero.
        if ((++rowsRead & 0x3fff) == 0 && alive)
            alive();
        const std::string_view barcode = rows.bytes(1);
        // A text's bytes are never null, even when empty.
        if (barcode.data() == nullptr && rows.isNull(1))
            continue;
        if (along)
            along->counts(1);
        if (allAscii(barcode)) {
            if (along)
                along->reaches(barcode.size());
            if (pass.open())
                taken(pass.offerAscii(barcode));
            continue;
        }
        folded = textmatch::folded(barcode);
        if (pass.open())
            taken(pass.offerFolded(barcode, folded));
        if (along)
            along->add(rows.integer(0), barcode, folded);
    }
    // The loop may stop before the last row, so the kept statement is reset for its next use.
    rows.reset();
    codes.settle();
}

} // namespace catalogo::holders
