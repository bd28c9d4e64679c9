#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// JSON text written straight into bytes, for the long arrays a record of many lines holds: the
// values as QJsonDocument writes them and reads them back, without building its tree first.
namespace jsontext {

// The text in double quotes, UTF-8, with the quote, the backslash and the control bytes escaped.
void string(QByteArray &json, const QString &text);
// The shortest form that reads back as the same number; null when it is not finite, as
// QJsonDocument writes it.
void number(QByteArray &json, double value);
void integer(QByteArray &json, qint64 value);
void null(QByteArray &json);

} // namespace jsontext
