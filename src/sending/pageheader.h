#pragma once

#include <QString>
#include <QtGlobal>

class Printer;

// The page headers of the two order documents (testap): firm block, customer block, the grey
// "Ordine" box, the order line with the dates and the grey band of column headings. Positions are
// in the documents' user scale (0, 0)-(520, 680).
namespace sending {

struct HeaderData
{
    QString distributore;
    qint64 codice_cliente = 0; // the customer's code at the distributor
    QString nome_cliente;      // 35 characters
    qint32 numero_ordine = 0;
    QString tipo_merce;
    QString indirizzo_sede, cap_sede, citta_sede, provincia_sede;
    QString dataw, datcow;
};

enum class DocumentKind
{
    Department, // trxordM: by department, with prices
    GoodsType   // trxordMC: by goods type, quantities only
};

// The page-header font and heading colours.
inline constexpr double documentWidth = 520;
inline constexpr double documentHeight = 680;
inline constexpr double pageFull = 630;

// Draws the header on the current page. pagina is the page number the department header prints
// (the goods-type header prints none). The site's code is used for this header only: the shop's
// code stays as it is. Leaves the position below the headings in 10-point "ARIAL".
void testap(Printer &p, DocumentKind kind, const HeaderData &h, int pagina);

// The goods-type title of the goods-type header ("SURGELATI", ...), empty for none.
QString goodsTypeTitle(const QString &tipoMerce);

} // namespace sending
