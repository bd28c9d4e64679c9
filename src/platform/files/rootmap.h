#pragma once

#include <QString>
#include <QStringList>

// Maps the program's drive-letter paths ("C:\tarvek\ordine.xls", "\tarvek\x", "c:x") onto a root
// folder of this machine (ROOT/tarvek/ordine.xls). Path components are matched without regard to
// case, so an existing "Tarvek/ORDINE.XLS" is found; components that do not exist yet keep the
// spelling given. Wildcards ('*', '?') in the last component are resolved in name order.
class RootMap
{
public:
    explicit RootMap(QString root = {});

    const QString &root() const { return m_root; }

    // The local path of a program path. ".." components never leave the root.
    QString local(const QString &programPath) const;

    // True when the program path names an existing file (no wildcards).
    bool exists(const QString &programPath) const;

    // Files that match a pattern such as "\tarvek\dati*" or "\BHT\ORDERS\*.DAT", in name order,
    // as local paths. Only regular files count.
    QStringList matches(const QString &programPattern) const;

    // The first match in name order, or an empty text.
    QString firstMatch(const QString &programPattern) const;

private:
    QString m_root;
};
