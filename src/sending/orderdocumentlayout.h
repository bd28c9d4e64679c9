#pragma once

#include "platform/vb/currency.h"
#include "sending/orderdocument.h"

#include <QList>
#include <QString>
#include <QVariant>

class Session;

// The order document's drawing: its lines laid out on the pages, the pages counted first, the PDF
// written whole or not at all. What it prints is gathered in orderdocument.cpp.
namespace sending::documento {

// A printed line of a document, everything computed before the layout.
struct DocLine
{
    const SelectedLine *row = nullptr;
    QString codice, ean, descrizione, quantita, unita, prezzoIvato, imballo, pezzi, importo, iva, note;
    QVariant tipart, codgru;
    QString desgru;
    double quantitaValore = 0;
    Currency righe; // line total + its VAT
};

// A field that differs from a value; a Null field never does.
bool differs(const QVariant &v, const QString &value);

// The document laid out twice, its pages counted first so that every footer tells the real total,
// written under a passing name and put in place only when whole: a cut document must never pass for
// the order. Why it was not written, or nothing.
QString scriviPdf(Session &s, DocumentKind kind, const HeaderData &h, const DocumentInput &stampato,
                  const QList<DocLine> &lines, Currency vat, Currency grand, DocumentResult &r,
                  const StatusSink &status);

} // namespace sending::documento
