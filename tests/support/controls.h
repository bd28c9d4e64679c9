#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

// Drives a window the way a user does: a click on a control found by its object name, on a list
// entry, or on a grid cell at the place the view draws it.
namespace controls {

inline void click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    // A radio button or check box takes clicks on its indicator and caption only, which begin at its left.
    if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

inline void doubleClickCell(QAbstractItemView &view, int row, int column)
{
    const QModelIndex index = view.model()->index(row, column);
    view.scrollTo(index);
    const QPoint at = view.visualRect(index).center();
    // As a user's double click: a press and release, then the second press.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
}

// Types a text key by key, as a keyboard sends it: a letter beyond ASCII ("è", "Ò") comes with
// the key of its capital, which QTest's own typing cannot send.
inline void keyClicks(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

// Replaces a box's text by typing.
inline void type(QWidget &window, const char *name, const QString &text)
{
    auto *box = window.findChild<QLineEdit *>(QString::fromLatin1(name));
    ASSERT_TRUE(box) << name;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    keyClicks(box, text);
}

inline void clickEntry(QWidget &window, const char *list, const QString &text)
{
    auto *view = window.findChild<QListWidget *>(QString::fromLatin1(list));
    ASSERT_TRUE(view) << list;
    const QList<QListWidgetItem *> items = view->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(items.first()).center());
}

inline void clickCell(QAbstractItemView &view, int row, int column)
{
    const QModelIndex index = view.model()->index(row, column);
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
}

} // namespace controls
