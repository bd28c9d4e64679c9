#include "core/session.h"
#include "platform/ui/form.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"
#include "terminals/exchange/terminalsettings.h"

#include <array>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace terminals;
using namespace terminalstest;

namespace {

using Place = std::array<int, 4>; // left, top, width, height in twips

struct Look
{
    const char *window;
    const char *file; // a reading file the window opens on
    const char *headingFamily;
    bool headingItalic;
    QColor command1;   // "Crea nuovo Ordine"; invalid: the system's button colour
    int height = 6315; // the client area, in twips (7080 wide)
    Place heading = {120, 240, 5175, 855};
    std::vector<std::pair<const char *, Place>> places = {};
};

// How much bluer than red the middle of a control paints.
int blueness(QWidget *w)
{
    const QImage image = w->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
    return c.blue() - c.red();
}

class WindowLooks : public TerminalWindowsTest
{
};

} // namespace

// The heading's face and slant, its place, the window's height, the places that differ from the
// family's, and the colour of "Crea nuovo Ordine", window by window. Each window is grabbed.
TEST_F(WindowLooks, HeadingsButtonsAndPlaces)
{
    impostazioni::setValore(t.session(), QStringLiteral("nivela/cartella"), QStringLiteral("\\skorpio\\"));
    const QColor lightBlue(0xC0, 0xC0, 0xFF);
    const Look looks[] = {
        {"trxdenso", "C:\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat", "MS Sans Serif", false,
         lightBlue},
        {"trxdrali", "C:\\solvane\\movim.dat", "MS Sans Serif", false, {}},
        {"trxPDTI", "C:\\tarvek\\pdti.dat", "MS Sans Serif", false, {}},
        {"trxquim", "C:\\tarvek\\movim.dat", "MS Sans Serif", false, {}},
        {"trxglobus", "C:\\Programmi\\Globus Term\\Globus Term.mdb", "MS Sans Serif", false, {}},
        {"trxdl734b", "C:\\term\\dati.txt", "Arial", false, {}},
        {"trxopticon", "C:\\neto32\\download\\inv1.txt", "MS Sans Serif", true, {}},
        {"trxsyp",
         "C:\\tarvek\\psy1.txt",
         "MS Sans Serif",
         true,
         {},
         6315,
         {120, 120, 5415, 900},
         {{"ProgressBar1", {120, 4680, 6855, 375}}}},
        {"nivela",
         "\\skorpio\\letture.txt",
         "MS Sans Serif",
         true,
         {},
         7050,
         {120, 240, 5175, 855},
         {{"Label2", {120, 4680, 6855, 495}},
          {"ProgressBar1", {120, 5520, 6855, 375}},
          {"Command2", {120, 6120, 1815, 855}},
          {"Command5", {2640, 6120, 1815, 855}},
          {"Command1", {5160, 6120, 1815, 855}}}},
    };
    const QColor system = QApplication::palette().color(QPalette::Button);
    for (const Look &look : looks) {
        SCOPED_TRACE(look.window);
        t.scriviFile(QString::fromLatin1(look.file), "8001234567897\r\n");
        TerminalImportWindow *w = open(look.window);
        ASSERT_NE(w, nullptr);
        w->show();
        QApplication::processEvents();
        auto *heading = child<QLabel>(w, "Label3");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->font().family(), QLatin1String(look.headingFamily));
        EXPECT_TRUE(heading->font().bold());
        EXPECT_EQ(heading->font().italic(), look.headingItalic);
        EXPECT_EQ(heading->geometry(),
                  Form::twipsRect(look.heading[0], look.heading[1], look.heading[2], look.heading[3]));
        EXPECT_EQ(w->size(), QSize(Form::twips(7080), Form::twips(look.height)));
        for (const auto &[name, place] : look.places) {
            QWidget *control = child<QWidget>(w, name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->geometry(), Form::twipsRect(place[0], place[1], place[2], place[3])) << name;
        }
        auto *command1 = child<QPushButton>(w, "Command1");
        EXPECT_EQ(command1->palette().color(QPalette::Button),
                  look.command1.isValid() ? look.command1 : system);
        // And it shows: light blue paints well bluer than the system's grey.
        EXPECT_EQ(blueness(command1) > 40, look.command1.isValid()) << blueness(command1);
        w->grab().save(t.root() + QStringLiteral("/looks_%1.png").arg(QLatin1String(look.window)));
        w->close();
        QApplication::processEvents();
    }
}

// SYPO: Tab goes from "Crea nuovo Ordine" through the year, the number, "Uscita", the date, the
// description, "Primo Libero" and the last number.
TEST_F(WindowLooks, SypoTabOrder)
{
    t.scriviFile(QStringLiteral("C:\\tarvek\\psy1.txt"), "x\r\n");
    TerminalImportWindow *w = open("trxsyp");
    ASSERT_NE(w, nullptr);
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    child<QPushButton>(w, "Command1")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"Command1", "annow", "numerow", "Annulla", "datorw", "desclw", "Check2",
                                    "numulw", "Command1"}))
        << visited.join(u' ').toStdString();
}
