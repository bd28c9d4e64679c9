#pragma once

#include <QRect>
#include <QWidget>

class QLineEdit;

// Base of the program's windows: geometry in twips (1 pixel = 15 twips at 96 dpi, scaled with
// the screen), centring, and the focus colour rule (the box being typed in is yellow).
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(const QString &codeName, QWidget *parent = nullptr);

    const QString &codeName() const { return m_codeName; }

    // Pixels of a length in twips on this screen.
    static int twips(int twips);
    static QRect twipsRect(int left, int top, int width, int height);

    // Sets the client area size in twips.
    void setClientTwips(int width, int height);
    // Places a child by twips (left, top, width, height relative to its parent).
    static void placeTwips(QWidget *child, int left, int top, int width, int height);
    // Centres the window on the screen.
    void centre();
    // Lets the window centre itself on every activation.
    void setCentreOnActivate(bool on) { m_centreOnActivate = on; }

    // Every line edit below this window turns yellow while it has the focus; chiaro() sets
    // them back to the window background.
    void chiaro();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void installFocusColour();

private:
    QString m_codeName;
    bool m_centreOnActivate = false;
    bool m_focusInstalled = false;
};
