#include "terminals/engine/importprofile.h"

namespace terminals {

const std::vector<ImportWindowProfile> &importWindowProfiles()
{
    static const std::vector<ImportWindowProfile> rows = {
        {QStringLiteral("trxpdt3100"),
         QStringLiteral("Trasferimento Dati da PDT3100"),
         QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT3100"),
         QStringLiteral("\\PDT3100\\dati.txt"),
         fileMancante,
         {{{QStringLiteral("Tipo Zado"), QStringLiteral("Tipo Zado")},
           {QStringLiteral("Tipo Rode"), QStringLiteral("Tipo Rode")},
           {QStringLiteral("Dori Rovu"), QStringLiteral("Dori Rovu")}}},
         true,
         DeletionRule::DeleteFileRead},
        {QStringLiteral("trxmotoc"),
         QStringLiteral("Trasferimento Dati da Motorola Zado"),
         QStringLiteral("Programma di acquisizione Dati da terminalino MOTOROLA ZADO"),
         QStringLiteral("\\tarvek\\dati{anno}*.*"),
         QStringLiteral("File non presente nella cartella tarvek"),
         {{{QStringLiteral("Tipo Zado"), QStringLiteral("MOTOC")},
           {QStringLiteral("Tipo.."), QStringLiteral("MOTOC")},
           {QStringLiteral("Tipo...."), QStringLiteral("Dori Rovu")}}},
         false,
         DeletionRule::DeleteFileRead},
        {QStringLiteral("topsistemi"),
         QStringLiteral("Trasferimento Dati "),
         QStringLiteral("Programma di acquisizione Dati Top  Sistemi"),
         QStringLiteral("\\opennet\\inputordini\\ordini.txt"),
         fileMancante,
         {{{QStringLiteral("Top Sistemi"), QStringLiteral("Top Sistemi")},
           {QStringLiteral("Tipo Rode"), QStringLiteral("Top Sistemi"), false},
           {QStringLiteral("Dori Rovu"), QStringLiteral("Top Sistemi"), false}}},
         false,
         DeletionRule::DeleteFileRead},
    };
    return rows;
}

const ImportWindowProfile *importWindowProfile(const QString &codeName)
{
    for (const ImportWindowProfile &row : importWindowProfiles()) {
        if (row.codeName == codeName)
            return &row;
    }
    return nullptr;
}

} // namespace terminals
