/*
 * Each function appends one JSON value to the caller's buffer, without commas, colons or brackets:
 * the caller puts those between calls.
 */
#include "platform/files/jsontext.h"

#include <cmath>
#include <QLocale>

namespace jsontext {

void string(QByteArray &json, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    json += '"';
    // Bytes of a UTF-8 sequence are never below 0x80: only ASCII needs escaping.
    for (const char c : text.toUtf8()) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // bytes below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20) {
            json += "\\u00";
            json += hex[u >> 4];
            json += hex[u & 0xF];
        } else {
            json += c;
        }
    }
    json += '"';
}

void number(QByteArray &json, double value)
{
    if (!std::isfinite(value)) {
        null(json);
        return;
    }
    json += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void integer(QByteArray &json, qint64 value)
{
    json += QByteArray::number(value);
}

void null(QByteArray &json)
{
    json += "null";
}

} // namespace jsontext
