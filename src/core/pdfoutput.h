#pragma once

#include <QString>

class Session;

// The PDFs the program writes for the user (order print, not-found report): each under a name of
// its own in the data folder, never over an earlier one, and always either opened or named.
namespace pdfoutput {

// A free path in the data folder: stem, the time, and a counter when that name is taken.
QString nuovoFile(Session &session, const QString &stem);

// After the PDF is written: opened in the desktop's viewer when asked (and possible), otherwise a
// message names where it is.
void consegna(Session &session, const QString &file, bool apri);

} // namespace pdfoutput
