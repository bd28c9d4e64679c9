#pragma once

#include <QString>

class Printer;

// Prints a text at (x, y) so that it ends before right: made smaller down to minSize points, then
// cut. Our font twins are wider than the ones the layouts were drawn for, and a column must not
// run into the next one. newLine: print and go to the next line, else stay on the line.
void printWithin(Printer &p, double x, double y, double right, const QString &text, bool newLine,
                 double minSize = 6);
