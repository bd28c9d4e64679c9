#pragma once

#include "support/core_testsession.h"
#include "support/testdata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace terminals {
struct Tracciato;
}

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
// expected, its caption), and the layout of a name (a test failure when there is none).
struct DispatchCase
{
    const char *tipo, *file, *window, *caption;
};
// For each case: the file written, "Acquisizione" opens the window on it (grabbed to a PNG in the
// test root), which is closed again and the file removed.
void expectDispatcherOpens(CoreTestSession &t, std::initializer_list<DispatchCase> cases);
const terminals::Tracciato &layoutNamed(const char *name);

// Row counts and a few values of the order tables.
int count(Database &db, const QString &table);

} // namespace terminalstest
