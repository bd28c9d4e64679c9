#pragma once

#include "database/schema.h"

#include <QString>

namespace testdb {

// A new database at the path as schema::createDatabase makes it, the main one then upgraded
// (schemaupgrade::inserisco_nuovi_campi) when asked; its folders are made. The first of each kind
// in a test process is made so, in a folder of the process, and every other is a copy of it: the
// making (the layout parsed, written and synced) costs a test's fixture many times what a copy
// does. False when the file exists or cannot be made.
bool create(const QString &localPath, schema::Kind kind, bool upgraded = false);

} // namespace testdb
