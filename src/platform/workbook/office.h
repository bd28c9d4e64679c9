#pragma once

#include <chrono>
#include <memory>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The refusal of a file that no spreadsheet program can read as a workbook.
QString unreadableWorkbook(const QString &path);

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

    static QString program();
    // A temporary folder for LibreOffice's files, with no blank in its name.
    static std::unique_ptr<QTemporaryDir> workFolder();

private:
    std::chrono::seconds m_timeLimit;
    std::unique_ptr<QTemporaryDir> m_profile; // made at the first conversion
};
