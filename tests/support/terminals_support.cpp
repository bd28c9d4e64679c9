/*
 * Sets up a shop, builds reading files and checks what the terminal import code makes of them. The
 * table-driven checks take a list of cases and put the case at hand in their failure messages.
 * TerminalWindowsTest builds on preparaNegozio() and adds a recording printer and the registered
 * windows, so its tests can open a window by code name and then read the database or the printed
 * texts.
 */
#include "support/terminals_support.h"

#include "app/windowcatalog.h"
#include "platform/db/database.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "readings/tracciato.h"
#include "support/core_testsession.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <stdexcept>

namespace terminalstest {

QString zadoRecord(const QString &barcodeField, const QString &quantityField)
{
    // The fixed start is 17 characters long, which puts the barcode at 18. Both fields are padded
    // or cut to their width, so a value too long cannot shift what follows.
    return QStringLiteral("0001001230320   0") + barcodeField.leftJustified(13, u' ', true) +
           quantityField.leftJustified(6, u' ', true) + QStringLiteral("000");
}

QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    // Latin-1 gives one byte for each character, so places in the text are also places in the
    // file. The last line is ended too.
    for (const QString &l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

bool preparaNegozio(CoreTestSession &t)
{
    // The databases come first, since the shop, article and barcode rows below are written into
    // them.
    if (!t.creaDatabase())
        return false;
    Session &s = t.session();
    s.unita_disco = QStringLiteral("C:");
    s.codice_cliente = 1;
    s.codice_listino = QStringLiteral("01");
    // A fixed clock keeps results that depend on the date the same on any day.
    s.setClock([] { return QDateTime(QDate(2024, 3, 20), QTime(10, 0)); });
    t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("ALIMENTARI ROSSI")}});
    testdata::articolo(s.dati, {1001, QStringLiteral("ACQUA"), QStringLiteral("CT"), 6, 0.35, 22});
    testdata::ean(s.dati, QStringLiteral("8001234567897"), 1001);
    return true;
}

void expectDispatcherOpens(CoreTestSession &t, std::initializer_list<DispatchCase> cases)
{
    Session &s = t.session();
    for (const DispatchCase &c : cases) {
        s.tipo_terminale = QString::fromLatin1(c.tipo);
        t.scriviFile(QString::fromLatin1(c.file), "x\r\n");
        dispatcher::acquisizione(s);
        auto *w = s.windows().find<terminals::TerminalImportWindow>(QString::fromLatin1(c.window));
        // ASSERT leaves the function, so a window that did not open ends the remaining cases too;
        // the messages shown are printed to tell why.
        ASSERT_NE(w, nullptr) << c.tipo << " " << t.shown().join(u'|').toStdString();
        EXPECT_TRUE(w->isVisible()) << c.tipo;
        if (c.caption) {
            EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption)) << c.tipo;
        }
        // Compared without regard to case, so a path that differs in case alone passes.
        EXPECT_EQ(w->readingFile().toLower(), QString::fromLatin1(c.file).toLower()) << c.tipo;
        w->grab().save(t.root() + QStringLiteral("/") + QString::fromLatin1(c.window) +
                       QStringLiteral(".png"));
        w->close();
        // The session serves all the cases, so neither the window nor the file may remain for the
        // next one.
        QFile::remove(t.local(QString::fromLatin1(c.file)));
    }
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
}

void expectReadings(std::initializer_list<ReadingCase> cases)
{
    for (const ReadingCase &c : cases) {
        const std::string what = std::string(c.layout) + " [" + c.line.toStdString() + "]";
        std::vector<readings::Record> cut;
        const auto r = readings::readingsOf(layoutNamed(c.layout), {{1, c.line, {}}}, nullptr, &cut);
        ASSERT_EQ(cut.size(), c.cut ? 1u : 0u) << what;
        // A cut line gives no reading, so the expected barcode and quantity of such a case are not
        // looked at.
        if (c.cut) {
            EXPECT_TRUE(r.empty()) << what;
            continue;
        }
        ASSERT_EQ(r.size(), 1u) << what;
        EXPECT_EQ(r[0].barcode, QString::fromLatin1(c.barcode)) << what;
        EXPECT_EQ(r[0].codeValid, c.codeValid) << what;
        EXPECT_EQ(r[0].quantity, c.quantity) << what;
        EXPECT_EQ(r[0].quantityValid, c.quantityValid) << what;
    }
}

// Returns a reference, so an unknown name cannot come back as null; it throws, which gtest reports
// as a failure of the running test.
const readings::Tracciato &layoutNamed(const char *name)
{
    const readings::Tracciato *t = terminals::tracciato(QString::fromLatin1(name));
    if (!t)
        throw std::runtime_error(std::string("no layout ") + name);
    return *t;
}

const terminals::WindowProfile &windowNamed(const char *codeName)
{
    for (const terminals::WindowProfile &w : terminals::importWindowProfiles())
        if (w.codeName == QLatin1String(codeName))
            return w;
    throw std::runtime_error(std::string("no import window ") + codeName);
}

int count(Database &db, const QString &table)
{
    // A table name cannot be a bound parameter in SQL, so it is joined into the text.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QString at(int position, const QString &text)
{
    return QString(position - 1, u' ') + text;
}

QString at(std::initializer_list<std::pair<int, const char *>> fields)
{
    QString text;
    for (const auto &[place, value] : fields) {
        // Pads but does not cut, so fields must come in rising order: 1 "AB" and 5 "C" give "AB
        // C". A text that runs past the next place pushes that field to the right.
        text = text.leftJustified(place - 1, u' ');
        text += QString::fromLatin1(value);
    }
    return text;
}

void TerminalWindowsTest::SetUp()
{
    ASSERT_TRUE(preparaNegozio(t));
    auto factory = std::make_unique<RecordingPrinterFactory>();
    // The session takes ownership below; this plain pointer is kept to read the documents and must
    // not be deleted.
    printers = factory.get();
    t.session().setPrinterFactory(std::move(factory));
    app::registerWindows(t.session());
}

terminals::TerminalImportWindow *TerminalWindowsTest::open(const char *codeName)
{
    // Null when the window shown is of another class.
    return qobject_cast<terminals::TerminalImportWindow *>(
        t.session().windows().show(QString::fromLatin1(codeName)));
}

QVariant TerminalWindowsTest::value(const QString &sql)
{
    return t.session().dati.scalar(sql);
}

void TerminalWindowsTest::deleteClosedWindows()
{
    // Deferred deletions wait for an event loop, which a test body does not run. Sending this one
    // event type leaves other posted events in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TerminalWindowsTest::printed() const
{
    QStringList all;
    for (const auto &d : printers->documents())
        all << d.texts();
    return all.join(u'|');
}

} // namespace terminalstest
