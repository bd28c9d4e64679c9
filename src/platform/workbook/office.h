#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The refusal of a file that no spreadsheet program can read as a workbook.
QString unreadableWorkbook(const QString &path);

// What a file's content makes it, whatever its name ends with: an .xls workbook (an OLE2
// compound file), an .xlsx one (a zip package holding a workbook), or neither (also when it
// cannot be read).
enum class WorkbookKind
{
    Xls,
    Xlsx,
    Other
};
WorkbookKind workbookKind(const QString &path);

// LibreOffice Calc, headless, as the converter of spreadsheet formats (.xls <-> .xlsx, and any
// format to .csv for checks). It runs in a private user profile of its own, never the user's,
// and within a time limit (the windows go on painting meanwhile, and the user may give up); several files go
// through one start of the program.
class Office
{
public:
    explicit Office(std::chrono::seconds timeLimit = std::chrono::seconds(120));

    // Converts files into a folder; format as LibreOffice's --convert-to takes it ("xlsx",
    // "xls:MS Excel 97"). Each output has the input's base name and the format's suffix.
    bool convert(const QStringList &files, const QString &format, const QString &folder, QString *error);

    // Converts .xls workbooks to .xlsx in one start, for the xlsxCopy calls that follow: whoever
    // reads several workbooks starts LibreOffice once. Fails only when LibreOffice itself does;
    // a file it cannot read is refused by xlsxCopy.
    bool readAhead(const QStringList &xlsFiles, QString *error);
    // The .xlsx copy of an .xls workbook, read ahead or converted now; it lasts as long as this
    // converter. Empty, with the error set, when there is none.
    QString xlsxCopy(const QString &xls, QString *error);

    // True when the user gave up the last conversion ("Interrompi"): whoever waits for several
    // conversions stops there rather than starting the next wait.
    bool givenUp() const { return m_givenUp; }

    static QString program();
    // A temporary folder for LibreOffice's files, with no blank in its name.
    static std::unique_ptr<QTemporaryDir> workFolder();

private:
    // Runs one conversion; false when LibreOffice is missing, does not start or does not end.
    bool run(const QStringList &files, const QString &format, const QString &folder, QString *error,
             QString *output);

    std::chrono::seconds m_timeLimit;
    bool m_givenUp = false;
    std::unique_ptr<QTemporaryDir> m_profile; // made at the first conversion
    std::unique_ptr<QTemporaryDir> m_copiesFolder;
    // The .xlsx copies by the content they were made from (one copy serves every file with the
    // same bytes, a template copied many times); empty for content LibreOffice could not read.
    std::map<QByteArray, QString> m_copies;
};
