#include "core/helpers.h"

#include "core/session.h"
#include "platform/process/processservice.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"

#include <QDate>
#include <QStringList>

namespace helpers {

namespace {

const QString dataErrata = QStringLiteral("La data inserita non è corretta !!!");

// A day/month/year text with one- or two-digit day and month and a two- or four-digit year
// (two digits: the year nearest today, as every date of the program is read).
bool dataValida(const QString &text, const QDate &today)
{
    const QStringList parts = text.trimmed().split(u'/');
    if (parts.size() != 3)
        return false;
    const QString giorno = parts.at(0).trimmed();
    const QString mese = parts.at(1).trimmed();
    const QString anno = parts.at(2).trimmed();
    if (!vb::soloCifre(giorno) || !vb::soloCifre(mese) || !vb::soloCifre(anno))
        return false;
    if (giorno.size() > 2 || mese.size() > 2 || (anno.size() != 2 && anno.size() != 4))
        return false;
    int year = anno.toInt();
    if (anno.size() == 2)
        year = vb::nearestYear(year, today);
    return QDate::isValid(year, mese.toInt(), giorno.toInt());
}

} // namespace

QString virgolaDecimale(const QString &text)
{
    QString result = vb::fixed(text, 10);
    result.replace(u'.', u',');
    return result;
}

void virgola_decimale(Session &session)
{
    session.numero_testo = virgolaDecimale(session.numero_testo);
}

bool controllo_data(Session &session)
{
    QString digitata = vb::fixed(session.data_digitata, 10);
    const int p1 = digitata.indexOf(u'/') + 1;
    const int p2 = digitata.indexOf(u'/', 3) + 1;
    const bool conBarre = p1 != 0 && p2 != 0 && p1 != p2;

    if (!conBarre) {
        // Digits typed together: ddmm, ddmmyy or ddmmyyyy.
        digitata = vb::mid(digitata, 1, 2) + u'/' + vb::mid(digitata, 3, 2) + u'/' + vb::mid(digitata, 5, 4);
        if (vb::mid(digitata, 7, 1) == QLatin1String(" "))
            digitata =
                vb::left(digitata, 6) + QString::number(session.today().year()).rightJustified(4, u'0');
        session.data_digitata = digitata;
    }

    // A text with slashes is checked too and, once valid, kept as typed.
    if (!dataValida(digitata, session.today())) {
        session.messages().inform(dataErrata, msg::Icon::Information);
        return false;
    }
    session.data_controllata = digitata;
    session.data_digitata = QString(10, u' ');
    return true;
}

void chiudo_processo(Session &session, const QString &imageName)
{
    // Only the program's own children can be ended; nothing to report either way.
    session.processes().terminate(imageName);
}

} // namespace helpers
