#pragma once

#include <memory>
#include <QString>
#include <QStringList>

class Office;

// The supplier documents (`documento_elettronico`: 83-column article lines) once they are in the
// shop's documents folder: padded copies, and the merged file "fatture.txt" of the per-site road.
// Only true document names are taken: seven digits (the document number), four characters, the
// customer's six-digit code and ".txt"; a file is never written onto its source, and a source is
// deleted only once what replaces it is written.
namespace download {

constexpr int larghezzaDocumento = 83;

// The customer code in file names: six digits with leading zeros (a longer code keeps its digits).
QString codice6(qint64 codice);

// True when the file name is a document of the customer with that code6 (any customer when empty).
bool nomeDocumento(const QString &fileName, const QString &code6 = {});

// The documents of a customer (any when code6 is empty) in a folder, in name order, as full paths.
QStringList documenti(const QString &folder, const QString &code6 = {});

struct DocumentiOutcome
{
    bool done = false;
    QStringList scritti; // files written, full paths
    int eliminati = 0;   // source documents deleted
    QString error;       // what failed: the file that could not be read or written
    // Documents joined from UTF-8 and the code page with both in one line: each named with those
    // lines, whose text may show wrong letters.
    QStringList avvisi;
};

// `scrivo_fattura`: each document of the customer becomes "<document number>.txt" in the same
// folder with every line exactly 83 characters; the downloaded document is then deleted.
DocumentiOutcome copieDocumenti(const QString &folder, const QString &code6);

// `scrivo_fattura_EXE`: each document of the customer becomes the workbook `foglio_documento`
// named as the document up to its first point, with ".xls"; the text file is deleted once the
// workbook is saved. office: the converter of the .xls files (one of its own when none).
DocumentiOutcome fogliDocumenti(const QString &folder, const QString &code6,
                                std::shared_ptr<Office> office = {});

// The eleven cells of a document line in its workbook row, as the sheet shows them: texts and
// numbers (see `foglio_documento`).
struct RigaFoglio
{
    QString codice; // the barcode, 13 characters
    qint64 codiceFornitore = 0;
    QString descrizione; // 25 characters
    double quantita = 0;
    double prezzo = 0;  // rounded to 4 decimals
    QString iva;        // two characters
    double importo = 0; // prezzo x quantita, not rounded
};
RigaFoglio rigaFoglio(const QString &riga);

// `scrivo_fattura_singola`: rebuilds "fatture.txt" in the folder from every document whose number
// begins with "0": each line padded to 83 characters, then the document number, then the
// customer code of the file name as a plain number. The merged documents are deleted once the file
// is written; the code is the file's own and changes no setting.
DocumentiOutcome unisciDocumenti(const QString &folder);

} // namespace download
