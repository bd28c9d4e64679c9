#pragma once

#include <QString>

namespace terminals {
class Profiles;
}

namespace terminals::barcode_only {
// Registers the layouts, window profiles and terminal profiles of the family.
void registerProfiles(Profiles &profiles);
// FRIMO's not-found quantity of field 7: units with a decimal comma, "1" below one unit.
QString frimoReportQuantity(const QString &field);
// trxexcel's sheet: the first 24 characters of the file name.
QString excelSheetName(const QString &fileName);
} // namespace terminals::barcode_only
