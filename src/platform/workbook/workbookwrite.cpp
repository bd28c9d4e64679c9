#include "platform/workbook/workbook.h"

#include "platform/files/fileops.h"
#include "platform/workbook/office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

// A workbook saved: the changed sheets put into the package, written as .xlsx by the package
// layer, or as .xls through one LibreOffice start for every such book.

namespace workbook {

bool Workbook::writesXls(const QString &path) const
{
    // A new file takes the format its name says; a name that says none keeps the book's own.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0)
        return true;
    if (suffix.compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return false;
    return m_readAsXls;
}

bool Workbook::save(QString *error)
{
    return saveAs(m_path, error);
}

bool Workbook::saveAs(const QString &path, QString *error)
{
    return write({{this, path}}, error);
}

bool Workbook::saveAll(const std::vector<Workbook *> &books, QString *error)
{
    std::vector<std::pair<Workbook *, QString>> targets;
    for (Workbook *book : books)
        targets.emplace_back(book, book->m_path);
    return write(targets, error);
}

void Workbook::commitChanges()
{
    bool formulaDropped = false;
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_loaded[i] && m_sheets[i]->m_changed) {
            m_package.setEntry(m_sheets[i]->m_entry, m_sheets[i]->serialize());
            formulaDropped = formulaDropped || m_sheets[i]->m_formulaDropped;
        }
    if (formulaDropped && m_package.contains(QStringLiteral("xl/calcChain.xml"))) {
        // The calculation chain names the overwritten formulas: without it the program rebuilds it.
        m_package.removeEntry(QStringLiteral("xl/calcChain.xml"));
        static const QRegularExpression chainRel(QStringLiteral("<Relationship [^>]*calcChain[^>]*/>"));
        static const QRegularExpression chainType(QStringLiteral("<Override [^>]*calcChain[^>]*/>"));
        m_package.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                           QString::fromUtf8(m_package.entry(QStringLiteral("xl/_rels/workbook.xml.rels")))
                               .remove(chainRel)
                               .toUtf8());
        m_package.setEntry(QStringLiteral("[Content_Types].xml"),
                           QString::fromUtf8(m_package.entry(QStringLiteral("[Content_Types].xml")))
                               .remove(chainType)
                               .toUtf8());
    }
}

bool Workbook::fitsXls(const QString &path, QString *error) const
{
    // LibreOffice would cut the rows past the format's last one without a word.
    constexpr int xlsRows = 65536;
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_loaded[i] && m_sheets[i]->lastRow() > xlsRows) {
            *error = QStringLiteral("%1: il foglio %2 ha %3 righe, il formato .xls ne tiene al più %4; "
                                    "il file non è stato scritto.")
                         .arg(path, m_sheets[i]->name(),
                              QLocale(QLocale::Italian).toString(m_sheets[i]->lastRow()),
                              QLocale(QLocale::Italian).toString(xlsRows));
            return false;
        }
    return true;
}

void Workbook::written(const QString &path)
{
    for (auto &s : m_sheets)
        s->m_changed = false;
    m_path = path;
}

bool Workbook::write(const std::vector<std::pair<Workbook *, QString>> &targets, QString *error)
{
    std::vector<std::pair<Workbook *, QString>> xls;
    for (const auto &[book, path] : targets) {
        book->commitChanges();
        if (book->writesXls(path)) {
            if (!book->fitsXls(path, error))
                return false;
            xls.emplace_back(book, path);
        } else {
            if (!book->m_package.write(path, error))
                return false;
            book->written(path);
        }
    }
    if (xls.empty())
        return true;
    // Every .xls through one LibreOffice start, each under a name of its own: two paths may share
    // a base name.
    const std::unique_ptr<QTemporaryDir> work = Office::workFolder();
    const QString out = work->filePath(QStringLiteral("out"));
    if (!work->isValid() || !QDir().mkpath(out)) {
        *error = QStringLiteral("Impossibile creare la cartella di lavoro di LibreOffice.");
        return false;
    }
    QStringList inputs;
    for (size_t i = 0; i < xls.size(); ++i) {
        inputs << work->filePath(QString::number(i) + QStringLiteral(".xlsx"));
        if (!xls[i].first->m_package.write(inputs.back(), error))
            return false;
    }
    if (!xls.front().first->m_office->convert(inputs, QStringLiteral("xls:MS Excel 97"), out, error))
        return false;
    for (size_t i = 0; i < xls.size(); ++i) {
        const QString &path = xls[i].second;
        // Put in place whole: the old file stays until the new one is complete.
        QString motivo;
        if (!files::copyReplace(out + QLatin1Char('/') + QString::number(i) + QStringLiteral(".xls"), path,
                                &motivo)) {
            *error = QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(path) +
                     QStringLiteral(": ") + motivo;
            return false;
        }
        xls[i].first->written(path);
    }
    return true;
}

} // namespace workbook
