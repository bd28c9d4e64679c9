/*
 * Builds a small fixed window with an icon and a bold text, laid out from a table of controls
 * measured in twips.
 */
#include "orders/editor/prt01.h"

#include "core/windownames.h"

#include <QLabel>
#include <QStyle>

namespace {
using ui::Kind;
const ui::Table &controlliPrt01()
{
    static const ui::Table table = {
        {"Image1", Kind::Picture, 240, 600, 480, 480},
        {"Label1", Kind::Label, 960, 600, 2700, 480, "Stampa In Corso..."},
    };
    return table;
}
} // namespace

prt01::prt01(QWidget *parent) : Form(win::prt01, parent)
{
    setWindowTitle(QStringLiteral("Stampanti"));
    // The listed hints give a title bar with close and minimise buttons but no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setClientTwips(3795, 1755);

    const ui::Controls &c = declare(controlliPrt01());
    // The names must match those in controlliPrt01(); the picture control is fetched as a QLabel
    // too.
    auto *picture = c.get<QLabel>("Image1");
    // The icon is requested at the 480 twips of its box.
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(twips(480), twips(480)));
    picture->setScaledContents(true);
    auto *notice = c.get<QLabel>("Label1");
    QFont font(QStringLiteral("MS Sans Serif"), 12);
    font.setBold(true);
    font.setItalic(true);
    notice->setFont(font);
    notice->setAttribute(Qt::WA_TranslucentBackground);
    centre();
}
