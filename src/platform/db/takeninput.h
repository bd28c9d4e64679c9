#pragma once

#include <QString>

class Database;

// An input file taken by an import. Before it is read the file is renamed aside in its own folder
// (a hidden name that no listing offers), so that what a terminal writes under the original name
// meanwhile waits for the next run. The import records the taking in its own transaction and the
// file is deleted after the commit; a run that fails puts it back. A file left aside by a run that
// ended early is settled by the next one: deleted when its import was committed, otherwise put
// back under its name (or, when a new file came under that name, taken first).
namespace files {

class TakenInput
{
public:
    enum class Status
    {
        Taken,
        Missing,     // no file under that name
        CannotRename // the file is there but cannot be moved aside, or its name answers two (the reason says
                     // why)
    };

    // Takes the file at localPath, after settling what earlier runs left in its folder.
    static TakenInput take(Database &db, const QString &localPath);

    // Settles the files earlier runs left aside in a folder (see above).
    static void settle(Database &db, const QString &folder);

    TakenInput(TakenInput &&other) noexcept;
    TakenInput &operator=(TakenInput &&) = delete;
    TakenInput(const TakenInput &) = delete;
    ~TakenInput();

    Status status() const { return m_status; }
    bool taken() const { return m_status == Status::Taken; }
    const QString &reason() const { return m_reason; }
    // The file to read.
    const QString &path() const { return m_aside; }

    // Inside the import's transaction: notes the file as imported. While a file is taken the
    // database's commits are durable, so an order survives a power cut that the file's deletion
    // survives.
    void record();
    // After the commit: deletes the file; false when it cannot be deleted (it is imported all
    // the same and the next run deletes it).
    bool finish();
    // The run failed: the file goes back under its name, or waits aside for the next run when a
    // new file took that name meanwhile.
    void giveBack();

private:
    TakenInput(Database *db, Status status, QString original, QString aside, QString token,
               QString reason = {});
    void close();

    Database *m_db;
    Status m_status;
    QString m_original;
    QString m_aside;
    QString m_token;
    QString m_reason;
    bool m_open = false; // taken and neither finished nor given back
};

} // namespace files
