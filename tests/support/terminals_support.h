#pragma once

#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <initializer_list>
#include <utility>

class RecordingPrinterFactory;

namespace readings {
struct Tracciato;
} // namespace readings

namespace terminals {
struct WindowProfile;
class TerminalImportWindow;
} // namespace terminals

// Helpers of the terminal import tests: reading files in the PDT3100 record layout and a shop
// with its catalogue (written through testdata).
namespace terminalstest {

// A "Tipo Zado" record: the barcode field at 18-30, the quantity field at 31-36.
QString zadoRecord(const QString &barcodeField, const QString &quantityField);

// Writes lines ended by CR LF.
QByteArray crlf(const QStringList &lines);

// The session of the import window tests: drive C:, shop 1 "ALIMENTARI ROSSI" on price list 01,
// 20 March 2024, and article 1001 with the barcode 8001234567897. False when the databases fail.
bool preparaNegozio(CoreTestSession &t);

// The terminal families' checks: a dispatcher case (terminal type, reading file written, window
// expected, its caption or none to leave it unchecked), and the layout or import window of a name
// (a test failure when there is none).
struct DispatchCase
{
    const char *tipo, *file, *window, *caption;
};
// For each case: the file written, "Acquisizione" opens the window on it (grabbed to a PNG in the
// test root), which is closed again and the file removed.
void expectDispatcherOpens(CoreTestSession &t, std::initializer_list<DispatchCase> cases);
const readings::Tracciato &layoutNamed(const char *name);
const terminals::WindowProfile &windowNamed(const char *codeName);

// A line read by a layout: the one reading it gives, its barcode and quantity; or, cut, no
// reading: the line lacks part of a field the layout reads, and is listed.
struct ReadingCase
{
    const char *layout;
    QString line;
    const char *barcode;
    bool codeValid;
    double quantity;
    bool quantityValid = true; // false: refused (no number, or a fraction), listed
    bool cut = false;
};
void expectReadings(std::initializer_list<ReadingCase> cases);

// Row counts and a few values of the order tables.
int count(Database &db, const QString &table);

// A line with the text from that place (from 1), blanks before it.
QString at(int position, const QString &text);
// A line with the texts at their places (from 1), blanks between.
QString at(std::initializer_list<std::pair<int, const char *>> fields);

// The import windows as the program's catalogue makes them, on the shop of preparaNegozio and
// with a recording printer.
class TerminalWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    terminals::TerminalImportWindow *open(const char *codeName);
    QVariant value(const QString &sql);
    template <class W> W *child(QWidget *w, const char *name)
    {
        return w->findChild<W *>(QString::fromLatin1(name));
    }
    // The texts of every printed document, joined by '|'.
    QString printed() const;
    // After a run: every window closed deleted, as the event loop does once the click has returned
    // (the windows still open, the order list an import shows, stay). A table of many runs in one
    // test otherwise keeps hundreds of hidden windows.
    void deleteClosedWindows();

    CoreTestSession t;
    RecordingPrinterFactory *printers = nullptr;
};

} // namespace terminalstest
