#pragma once

#include <QString>

class Database;

#include <vector>

// An input file taken by an import. Before it is read the file is renamed aside in its own folder
// (a hidden name that no listing offers), so that what a terminal writes under the original name
// meanwhile waits for the next run. The import records the taking in its own transaction and the
// file is deleted after the commit; a run that fails puts it back. A file left aside by a run that
// ended early is settled at the next start and by the next run: deleted when its import was
// committed, otherwise put back under its name. When a new file came under that name meanwhile,
// the door's kind decides: input that adds (readings, order files) keeps the older file aside and
// takes it first, so every file counts once, oldest first; input that replaces (a price list)
// reads the newer one and sets the older aside under a name of its own, telling the clerk.
class TakenInput
{
public:
    enum class Kind
    {
        Adds,    // every file once, oldest first
        Replaces // the newest file is read; an older one left aside is set apart, named
    };

    // What settling did that the clerk must know: a file left aside that was not put back.
    struct Settled
    {
        Kind kind = Kind::Adds;
        QString original; // the name it was taken from
        QString waiting;  // Adds: the file aside, read before the newer one; Replaces: where it was set
                          // apart
        // The clerk's words, naming the files as the system shows them.
        QString text() const;
    };

    enum class Status
    {
        Taken,
        Missing,      // no file under that name
        CannotRename, // the file is there but cannot be moved aside, or its name answers two (the reason says
                      // why)
        DatabaseRefused // the database would not note the taking (another program holds it, the disk is
                        // full): the file was not touched, the reason names the database's cause
    };

    // Takes the file at localPath, after settling what earlier runs left in its folder.
    static TakenInput take(Database &db, const QString &localPath, Kind kind);

    // Settles the files earlier runs left aside in a folder (see above).
    static std::vector<Settled> settle(Database &db, const QString &folder);
    // Settles every folder a run has taken a file from, below `root`: the start does it before
    // any window, so that no door meets what a stopped run left.
    static std::vector<Settled> settleAll(Database &db, const QString &root);
    // The same, adding to `told` as it goes: what was settled before a failure (a database an
    // outside program holds) is there to be named all the same. Throws DbError.
    static void settleAll(Database &db, const QString &root, std::vector<Settled> &told);

    TakenInput(TakenInput &&other) noexcept;
    TakenInput &operator=(TakenInput &&) = delete;
    TakenInput(const TakenInput &) = delete;
    ~TakenInput();

    Status status() const { return m_status; }
    bool taken() const { return m_status == Status::Taken; }
    // Why it was not taken, in the clerk's words ("il disco è pieno"); the system's own words,
    // for the error log, in detail().
    const QString &reason() const { return m_reason; }
    const QString &detail() const { return m_detail; }
    // The file to read.
    const QString &path() const { return m_aside; }
    // What the taking settled first in the file's folder.
    const std::vector<Settled> &settled() const { return m_settled; }
    // Adds: the file taken is one an earlier run left aside, read before a newer one of its name.
    bool fromEarlierRun() const { return m_earlier; }

    // Inside the import's transaction: notes the file as imported. While a file is taken the
    // database's commits are durable, so an order survives a power cut that the file's deletion
    // survives.
    void record();
    // After the commit: deletes the file; false when it cannot be deleted (it is imported all
    // the same and the next run deletes it).
    bool finish();
    // Where a file the run left to the clerk stands.
    struct Left
    {
        enum class Where
        {
            InPlace,  // back under its name
            SetApart, // a newer file holds its name: set apart under `path`, a name the clerk sees
            Aside     // it could not be moved: it waits aside, and the next run takes it again
        };
        Where where = Where::InPlace;
        QString path; // where it stands
        // What the clerk is told of a file not back under its name, named as `shown`; empty when it is.
        QString text(const QString &shown) const;
    };
    // The run failed: the file goes back under its name, or waits aside for the next run when a
    // new file took that name meanwhile or the folder refuses the move (the system's words then go
    // to the error log). Where it stands, for the run to tell.
    Left giveBack();
    // The run is done with the file but leaves it to the clerk (declined, or kept for lines to type
    // again): it goes back under its name or, when a newer file holds that name, is set apart under
    // a name the clerk sees, so that the clerk finds it and the next run reads the newer one.
    Left leave();

private:
    TakenInput(Database *db, Status status, QString original, QString aside, QString token,
               QString reason = {}, QString detail = {});
    static void settle(Database &db, const QString &folder, std::vector<Settled> &told);
    void close();

    Database *m_db;
    Status m_status;
    QString m_original;
    QString m_aside;
    QString m_token;
    QString m_reason;
    QString m_detail;
    std::vector<Settled> m_settled;
    bool m_earlier = false;
    bool m_open = false; // taken and neither finished nor given back
};
