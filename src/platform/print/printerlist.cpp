/*
 * Asks Qt for the printers on every call, matching the PDF name without regard to case so it is
 * not listed twice.
 */
#include "platform/print/printerlist.h"

#include <QPrinterInfo>

QStringList PrinterList::names() const
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.contains(pdfPrinterName, Qt::CaseInsensitive))
        names.append(pdfPrinterName);
    return names;
}

QString PrinterList::defaultName() const
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? pdfPrinterName : name;
}
