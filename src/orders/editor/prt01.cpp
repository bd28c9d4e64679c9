#include "orders/editor/prt01.h"

#include <QLabel>
#include <QStyle>

prt01::prt01(QWidget *parent) : Form(QStringLiteral("prt01"), parent)
{
    setWindowTitle(QStringLiteral("Stampanti"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setClientTwips(3795, 1755);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(twips(480), twips(480)));
    picture->setScaledContents(true);
    placeTwips(picture, 240, 600, 480, 480);

    auto *notice = new QLabel(QStringLiteral("Stampa In Corso..."), this);
    notice->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("MS Sans Serif"), 12);
    font.setBold(true);
    font.setItalic(true);
    notice->setFont(font);
    notice->setAttribute(Qt::WA_TranslucentBackground);
    placeTwips(notice, 960, 600, 2700, 480);
    centre();
}
