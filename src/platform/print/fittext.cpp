/*
 * Fits a text into its column by shrinking the font in half-point steps, then dropping characters
 * from the end.
 */
#include "platform/print/fittext.h"

#include "platform/print/printer.h"

void printWithin(Printer &p, double x, double y, double right, const QString &text, bool newLine,
                 double minSize)
{
    const double size = p.fontSize();
    while (p.fontSize() > minSize && x + p.textWidth(text) > right)
        p.setFontSize(p.fontSize() - 0.5);
    QString t = text;
    while (!t.isEmpty() && x + p.textWidth(t) > right)
        t.chop(1);
    p.setCurrentX(x);
    p.setCurrentY(y);
    if (newLine)
        p.print(t);
    else
        p.printInline(t);
    // The size belongs to the printer, so later prints would stay small without this.
    p.setFontSize(size);
}
