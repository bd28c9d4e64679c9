#include "readings/damage.h"

namespace readings {

QString damageReason(Damage damage)
{
    switch (damage) {
    case Damage::Joined:
        return QStringLiteral("due letture unite senza a capo");
    case Damage::NotANumber:
        return QStringLiteral("la quantità ha un carattere che non è una cifra fra le sue cifre");
    case Damage::Unfilled:
        return QStringLiteral("la quantità, scritta con gli zeri davanti, non ha una cifra in ogni posto del "
                              "suo campo");
    case Damage::TooManyDigits:
        return QStringLiteral("la quantità ha più cifre di quante il terminalino ne scriva: forse due "
                              "letture unite");
    case Damage::NoNumber:
        return QStringLiteral("la quantità non è un numero: il suo campo non ha nessuna cifra");
    case Damage::Beside:
        return QStringLiteral("la quantità ha prima o dopo il suo numero un carattere che non è né una cifra "
                              "né uno spazio");
    case Damage::TooLarge:
        return QStringLiteral("la quantità è più di 99.999, la più grande che una riga d'ordine possa "
                              "portare");
    case Damage::None:
    case Damage::Cut:
        break;
    }
    return QStringLiteral("lettura incompleta");
}

} // namespace readings
