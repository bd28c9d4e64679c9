/*
 * Checks that a form turns twips, 1440 to the inch, into pixels at the screen's logical DPI, and
 * uses the same conversion for its client size and its boxes. It also checks centring and the
 * yellow background that follows the box being typed in. Focus and mouse events are sent straight
 * to the boxes, so each handler has run before the next check.
 */
#include "platform/ui/form.h"

#include <gtest/gtest.h>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

TEST(Form, TwipsConvertAtTheScreensLogicalDpi)
{
    struct Case
    {
        int twips;
        qreal dpi;
        int pixels;
    };
    // Pixels are twips * dpi / 1440, rounded to nearest: 1455 at 144 is 145.5 and gives 146; at
    // 96, 7 is 0.47 and gives 0, 8 is 0.53 and gives 1.
    const Case cases[] = {
        {15, 96, 1},      {1440, 96, 96},   {12000, 96, 800}, {7875, 96, 525}, {0, 96, 0},
        {1440, 120, 120}, {1455, 144, 146}, {7, 96, 0},       {8, 96, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Form::twipsAt(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;

    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    EXPECT_EQ(Form::twips(2490), Form::twipsAt(2490, dpi));
    // Width and height are converted by themselves, not as the difference of two converted edges.
    EXPECT_EQ(Form::twipsRect(120, 480, 2490, 4305),
              QRect(Form::twipsAt(120, dpi), Form::twipsAt(480, dpi), Form::twipsAt(2490, dpi),
                    Form::twipsAt(4305, dpi)));
}

TEST(Form, ClientSizePlacementAndCentring)
{
    Form form(QStringLiteral("prova"));
    EXPECT_EQ(form.codeName(), QStringLiteral("prova"));
    EXPECT_EQ(form.objectName(), QStringLiteral("prova"));
    form.setClientTwips(6000, 3000);
    EXPECT_EQ(form.size(), QSize(Form::twips(6000), Form::twips(3000)));
    auto *box = new QLineEdit(&form);
    Form::placeTwips(box, 240, 540, 1455, 315);
    EXPECT_EQ(box->geometry(), Form::twipsRect(240, 540, 1455, 315));

    form.centre();
    const QRect area = form.screen()->availableGeometry();
    // QRect::center() drops the half pixel of an even size, so one pixel of difference is allowed.
    EXPECT_LE(qAbs(form.geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(qAbs(form.geometry().center().y() - area.center().y()), 1);
}

TEST(Form, TheBoxBeingTypedInIsYellowUntilAnotherTakesTheFocus)
{
    Form form(QStringLiteral("prova"));
    auto *a = new QLineEdit(&form);
    auto *b = new QLineEdit(&form);
    form.show();
    // Boxes go back to the text-box background, not to the window's grey.
    const QColor background = form.palette().color(QPalette::Base);
    const QColor yellow(QStringLiteral("#FFFF00"));
    ASSERT_NE(background, yellow);
    // Were the two colours equal, the checks below could not tell which one a box went back to.
    ASSERT_NE(background, form.palette().color(QPalette::Window));

    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(a, &focusIn);
    EXPECT_EQ(a->palette().color(QPalette::Base), yellow);

    // A click on the other box moves the colour there.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &click);
    EXPECT_EQ(b->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(a->palette().color(QPalette::Base), background);

    // Takes the yellow off with no other box gaining it.
    form.chiaro();
    EXPECT_EQ(b->palette().color(QPalette::Base), background);

    // Boxes added after the window was shown follow the rule once hooked.
    auto *c = new QLineEdit(&form);
    form.installFocusColour();
    QCoreApplication::sendEvent(c, &focusIn);
    EXPECT_EQ(c->palette().color(QPalette::Base), yellow);
}
