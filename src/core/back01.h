#pragma once

#include "platform/ui/form.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QTreeView;
class Session;

// back01 "Creazione copia di Backup": copies the main database to a path the user chooses.
class back01 : public Form
{
    Q_OBJECT
public:
    explicit back01(Session &session, QWidget *parent = nullptr);

    // Full path of a file of a folder, without doubling the separator at a root.
    static QString percorsoFile(const QString &folder, const QString &name);

    // The drives Drive1 offers: the mounted volumes of this machine that can be read.
    static QStringList unita();

private:
    // The folder whose files File1 lists.
    void mostraCartella(const QString &folder);
    void cmdokClick();
    void command1Click();
    void file1Click(const QString &name);
    void dir1Change(const QModelIndex &index);
    void drive1Change(const QString &volume);

    Session &m_session;
    QLineEdit *m_text1 = nullptr;
    QComboBox *m_drive1 = nullptr;
    QTreeView *m_dir1 = nullptr;
    QListWidget *m_file1 = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QString m_folder;
};
