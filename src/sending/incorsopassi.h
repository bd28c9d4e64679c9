#pragma once

#include "sending/incorso.h"

#include <QLatin1StringView>
#include <utility>

// The names the record of a sending in flight gives its steps and their states, for its writer
// (incorso.cpp) and its reader (letturaincorso.cpp).
namespace sending {

inline const std::pair<Passo::Tipo, QLatin1StringView> nomiDeiPassi[] = {
    {Passo::Tipo::Messaggio, QLatin1StringView("messaggio")},
    {Passo::Tipo::Tolto, QLatin1StringView("tolto")},
    {Passo::Tipo::DiNuovo, QLatin1StringView("di nuovo")},
};
inline const std::pair<Passo::Stato, QLatin1StringView> nomiDegliStati[] = {
    {Passo::Stato::Iniziato, QLatin1StringView("iniziato")},
    {Passo::Stato::Fatto, QLatin1StringView("fatto")},
    {Passo::Stato::Fallito, QLatin1StringView("fallito")},
};

} // namespace sending
