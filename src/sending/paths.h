#pragma once

#include <QString>

// Path routines of the PDF printing block.
namespace sending {

// The parts of a path. An output that a case does not write keeps what the caller put in it.
struct SplitPathParts
{
    QString drive, path, filename, file, extension;
};

// SplitPath: splits a Windows path at its last "\" (or ":") into folder and file name, the file
// name at its last "." into name and extension, and finds the drive ("c:" or "\\server").
void splitPath(const QString &fullPath, SplitPathParts &parts);

} // namespace sending
