#include "app/windowcatalog.h"
#include "core/session.h"
#include "database/schemaupgrade.h"
#include "support/core_testsession.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// A window's file list chooses a file when the clerk moves to it (arrows, a click), never because
// the list got the focus: the invoice window opening with its list focused read the first invoice
// file before anyone asked. Every window with a file list that chooses (found by grep of
// onFileChosen; the backup window's list is hidden until asked for) opens with its files listed and
// none chosen; the arrow then chooses the first.

namespace {

struct Finestra
{
    const char *nome;
    const char *file;    // a file its list shows, by its program path
    const char *casella; // the box that shows the chosen name; null: none
};

const Finestra finestre[] = {
    // A name that is no invoice number: read, it would say "File non corretto".
    {"lis09", "C:\\tarvek\\fatture\\ABC0001.txt", "numfatw"},
    {"for01", "C:\\tarvek\\listino fornitore.xlsx", "numfatw"},
    {"lis06b", "C:\\tarvek\\listino fornitore.xlsx", "numfatw"},
    {"lis06c", "C:\\tarvek\\listino fornitore.xlsx", "numfatw"},
    {"lis06d", "C:\\tarvek\\listino fornitore.xlsx", "numfatw"},
    {"lis06e", "C:\\emailcedi\\ordini.xlsx", "numfatw"},
    {"lis06f", "C:\\tarvek\\listino fornitore.xlsx", "numfatw"},
    {"arc04", "C:\\tarvek\\ord0001.txt", nullptr},
};

TEST(ElenchiFile, TheFocusChoosesNoFileTheArrowDoes)
{
    for (const Finestra &f : finestre) {
        SCOPED_TRACE(f.nome);
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        schemaupgrade::tabelleProprie(t.session().dati);
        Session &s = t.session();
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.codice_cliente = 1;
        t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")}});
        t.scriviFile(QString::fromLatin1(f.file), "0150320230000000000000\r\n");
        app::registerWindows(s);

        QWidget *w = s.windows().show(QString::fromLatin1(f.nome));
        ASSERT_TRUE(w);
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto *lista = w->findChild<QListWidget *>(QStringLiteral("File1"));
        ASSERT_TRUE(lista);
        ASSERT_GT(lista->count(), 0) << "the window lists no file";
        // The clerk moves to the list with Tab (or the window puts the cursor there).
        if (!lista->hasFocus())
            lista->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(lista->hasFocus());
        EXPECT_EQ(lista->currentItem(), nullptr);
        auto *casella = f.casella ? w->findChild<QLineEdit *>(QLatin1String(f.casella)) : nullptr;
        if (casella) {
            EXPECT_TRUE(casella->text().isEmpty()) << casella->text().toStdString();
        }
        EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();

        // The arrow chooses the first file, as a click does.
        QTest::keyClick(lista, Qt::Key_Down);
        ASSERT_TRUE(lista->currentItem());
        EXPECT_EQ(lista->currentRow(), 0);
        if (casella) {
            EXPECT_EQ(casella->text(), lista->item(0)->text());
        }
        if (QString::fromLatin1(f.nome) == QStringLiteral("lis09")) {
            EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("File non corretto")))
                << t.shown().join(u'|').toStdString();
        }
        s.windows().unload(QString::fromLatin1(f.nome));
    }
}

} // namespace
