#pragma once

#include <functional>
#include <QString>
#include <QTime>

// The status box of the sending windows (aggiungi_stato): each line is the time of day, ": " and
// the message, lines separated by CR LF, oldest first.
namespace sending {

// The box's text with one more line.
QString aggiungiStato(const QString &box, const QString &message, const QTime &time);

// Where the sending routines report their steps: the window appends to its box, tests collect.
using StatusSink = std::function<void(const QString &message)>;

// A build that stops without its file: the last line says so and why, whichever build it was and
// wherever it stopped.
void costruzioneFermata(const StatusSink &status, const QString &perche);

} // namespace sending
