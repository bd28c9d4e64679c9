#pragma once

#include <functional>
#include <QString>

class Session;

namespace fogli {

// The pending order workbook's name: the shop's six-digit code and "ordexc.xlsx".
QString nomeOrdinePendente(qint64 codiceCedi);

// `scarico_ordine`: the shop's pending order workbook from the maker's server into the data folder
// of the program's drive. The file is written beside its target and replaces it only when it came
// whole; only then are the shop's other workbooks of that name pattern removed, so a failed
// download keeps the last copy. Each step's text goes to stato, a failure with its cause (only a
// workbook missing on the server is "nothing to download"). True when a file came. When the name
// answers two workbooks (differing only in case), nothing is fetched and both are named.
bool scarico_ordine(Session &s, const std::function<void(const QString &)> &stato);

} // namespace fogli
