#pragma once

#include <QString>
#include <QStringList>

// The printers the program can print on: the system's printers plus the virtual PDF printer
// "PDFCreator", which is always present.
class PrinterList
{
public:
    static inline const QString pdfPrinterName = QStringLiteral("PDFCreator");

    virtual ~PrinterList() = default;
    // Device names in the system's order; "PDFCreator" is always among them (last when the
    // system has no printer of that name).
    virtual QStringList names() const;
    // The system's default printer; "PDFCreator" when the system has none.
    virtual QString defaultName() const;
};

// A fixed list, for tests.
class FixedPrinterList : public PrinterList
{
public:
    FixedPrinterList(QStringList names, QString defaultName)
        : m_names(std::move(names)), m_default(std::move(defaultName))
    {}
    QStringList names() const override { return m_names; }
    QString defaultName() const override { return m_default; }

private:
    QStringList m_names;
    QString m_default;
};
