#pragma once

#include <QString>
#include <QStringList>

// Maps the program's drive-letter paths ("C:\tarvek\ordine.xls", "\tarvek\x", "c:x") onto a root
// folder of this machine (ROOT/tarvek/ordine.xls). Path components are matched without regard to
// case, so an existing "Tarvek/ORDINE.XLS" is found; components that do not exist yet keep the
// spelling given. Wildcards ('*', '?') in the last component are resolved in name order.
// A network path "\\PC\share\x" maps to ROOT/PC/share/x.
// Where two entries of a folder differ only in case ("LISTARVEK.TXT" and "listarvek.txt"), a name
// answers both. Every read of a file takes its path from the read entries, find (a program path,
// a typed name, a file the program expects) or listed (a name picked from a listing), and reads
// neither twin, telling the clerk with ambiguousText; local is for folders and for writing. The
// file layer's readers (platform/files/readfile.h) refuse a twin too, so a reader that took its
// path elsewhere still reads nothing.
class RootMap
{
public:
    // What a program path names: its local path, or every entry that one of its components
    // answers when more than one does.
    struct Found
    {
        QString path;
        QStringList ambiguous; // local paths, in name order; empty when the name is plain
        bool isAmbiguous() const { return !ambiguous.isEmpty(); }
    };

    // An empty root means the user's home folder.
    explicit RootMap(QString root = {});

    const QString &root() const { return m_root; }

    // The local path of a program path. A ".." component takes off the component before it, none
    // at the top: the path never leaves the root (a backstop for the program's own paths; a path a
    // setting gives is refused first, see climbs). A local absolute path that already lies inside
    // the root is returned unchanged.
    QString local(const QString &programPath) const;

    // True when a component of the path, program or local, is read as a step up ("..", with the
    // blanks after it a name drops). A path a setting gives (the shop record, terminali.ini,
    // server.ini, the settings database) names nothing when it climbs: every road that reads one
    // refuses it whole, never clamped by local() into another file than the one written.
    static bool climbs(const QString &path);

    // The message for a path a setting gives that climbs.
    static QString climbText(const QString &path);

    // The path to name in a message: its local path, or as written when it climbs (it names no file).
    QString named(const QString &programPath) const;

    // The read entry: the local path of a program path without wildcards, or the entries that
    // answer it (in any of its folders).
    Found find(const QString &programPath) const;

    // The read entry for a file of a listing (a local path): the entries of its folder that its
    // name answers, when more than one does.
    static Found listed(const QString &localPath);

    // Every entry of a local path's folder named as it is without regard to case (itself
    // included, when it exists), in name order.
    static QStringList sameName(const QString &localPath);

    // The message naming files that answer one name: none of them was taken.
    static QString ambiguousText(const QStringList &localPaths);

    // True when the program path names an existing file; with wildcards, when any file matches.
    bool exists(const QString &programPath) const;

    // Files that match a pattern such as "\tarvek\dati*" or "\BHT\ORDERS\*.DAT", in name order,
    // as local paths. Only regular files with a plain name count. Use the paths as returned: a
    // name mapped again as a program path could name another file.
    QStringList matches(const QString &programPattern) const;

    // True when the text holds '*' or '?'.
    static bool hasWildcards(const QString &text);

    // Windows file-name matching without regard to case: '*' any run, '?' one character (or none
    // before a dot or at the end), and a trailing ".*" also matches names without a dot.
    static bool wildcardMatch(const QString &pattern, const QString &name);

    // A name that is one file of its folder whatever reads it: no separator, no "..".
    static bool isPlainName(const QString &name);

    // Name order as the Windows file system lists a folder: by upper-cased name.
    static bool nameLess(const QString &a, const QString &b);

private:
    bool isLocalInside(const QString &path) const;
    QString resolve(const QStringList &components) const;
    QString join(const QString &folder, const QString &name) const;

    QString m_root;
};
