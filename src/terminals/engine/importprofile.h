#pragma once

#include "terminals/engine/readingimport.h"

#include <array>
#include <QString>
#include <vector>

// The import windows of the engine's terminals: one profile row per window, one window class.
namespace terminals {

// An option button of the frame "Tipo Terminalino" and the layout it chooses.
struct LayoutOption
{
    QString caption;
    QString layout; // a row of tracciato_lettura()
    bool visible = true;
};

struct ImportWindowProfile
{
    QString codeName;
    QString caption;
    QString title; // the blue label at the top
    // The reading file after unita_disco; "{anno}" stands for the current year, and a wildcard
    // takes the first match in name order.
    QString readingFile;
    // Shown when no file matches a wildcard; a fixed file that is missing gives the usual text.
    QString noMatchMessage;
    std::array<LayoutOption, 3> options; // zado, rode, coopf
    bool exportButton = false;           // "Creo file": the readings export
    DeletionRule deletion = DeletionRule::DeleteFileRead;
};

inline const QString fileMancante = QStringLiteral("File Dati Terminalino non esiste ...");

const std::vector<ImportWindowProfile> &importWindowProfiles();
const ImportWindowProfile *importWindowProfile(const QString &codeName);

} // namespace terminals
