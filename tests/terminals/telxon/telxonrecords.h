#pragma once

#include <QString>

// A Telxon record of the tests: the code as given (13 characters) and the quantity field.
inline QString telxonRecord(const char *code, const char *quantity)
{
    return QString::fromLatin1(code).leftJustified(13, u' ', true) + QString::fromLatin1(quantity);
}
