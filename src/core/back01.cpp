#include "core/back01.h"

#include "core/backup.h"
#include "core/session.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

back01::back01(Session &session, QWidget *parent) : Form(QStringLiteral("back01"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Creazione copia di Backup"));
    setClientTwips(6255, 4695);
    setFixedSize(size());

    auto *label1 = new QLabel(QStringLiteral("Percorso del File di Backup"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(label1, 240, 240, 5775, 255);

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(m_text1, 240, 540, 5775, 315);
    m_text1->setReadOnly(true);

    // The chooser stays below the root that stands for the program's drive.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    const QString root = session.rootMap().root();
    m_folders->setRootPath(root);
    m_dir1 = new QTreeView(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setModel(m_folders);
    m_dir1->setRootIndex(m_folders->index(root));
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_dir1->hideColumn(column);
    m_dir1->header()->hide();
    placeTwips(m_dir1, 240, 1020, 3255, 2775);
    m_dir1->hide();
    connect(m_dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { dir1Change(current); });

    m_file1 = new QListWidget(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    placeTwips(m_file1, 3600, 1020, 2415, 2775);
    m_file1->hide();
    connect(m_file1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { file1Click(item->text()); });

    auto *cmdok = new QPushButton(QStringLiteral("OK"), this);
    cmdok->setObjectName(QStringLiteral("cmdok"));
    placeTwips(cmdok, 240, 3960, 1455, 495);
    connect(cmdok, &QPushButton::clicked, this, &back01::cmdokClick);

    auto *command1 = new QPushButton(QStringLiteral("Modifica Path"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(command1, 2400, 3960, 1455, 495);
    connect(command1, &QPushButton::clicked, this, &back01::command1Click);

    auto *command2 = new QPushButton(QStringLiteral("Annulla"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    placeTwips(command2, 4560, 3960, 1455, 495);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    mostraCartella(root);
    centre();
}

QString back01::percorsoFile(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

void back01::mostraCartella(const QString &folder)
{
    m_folder = folder;
    m_file1->clear();
    // Names are matched without regard to case, as on the program's original drive.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    m_file1->addItems(names);
}

void back01::dir1Change(const QModelIndex &index)
{
    if (index.isValid())
        mostraCartella(m_folders->filePath(index));
}

void back01::file1Click(const QString &name)
{
    m_text1->setText(percorsoFile(m_folder, name));
}

void back01::command1Click()
{
    m_dir1->show();
    m_file1->show();
    m_text1->setReadOnly(false);
    m_text1->setFocus();
}

void back01::cmdokClick()
{
    backup::copia(m_session, m_text1->text());
}
