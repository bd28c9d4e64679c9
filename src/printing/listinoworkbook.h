#pragma once

#include <memory>
#include <QString>

class Database;
class Office;

// The catalogue as a workbook made from the shipped template: a heading row, a row per merchandise
// group and a row per barcode of each article.
namespace printing {

struct EsitoEsporta
{
    bool ok = false;
    QString messaggio; // what the window shows
    int righe = 0;     // rows written, heading included
};

// The template is checked before anything is replaced; success is told only once the workbook is
// saved. Barcodes are kept as 13-digit texts.
EsitoEsporta esportaListino(Database &dati, const QString &modello, const QString &cartella,
                            const QString &modelloMostrato, const QString &cartellaMostrata,
                            std::shared_ptr<Office> office = {});

} // namespace printing
