/*
 * Lets the user pick the file the backup is written to and passes the path to backup::copia(). The
 * chooser works as a chain: a volume re-roots the folder tree, a folder refills the file list, and
 * a file puts its full path in the text box. m_folder holds the folder listed at the moment,
 * because the list has bare names. Only the text box counts when OK is pressed, so a typed path
 * serves as well as a picked one.
 */
#include "core/back01.h"

#include "core/backup.h"
#include "core/session.h"
#include "core/windownames.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

namespace {
using ui::Kind;
// The names are the keys the constructor passes to get(), with the widget class that fits the
// kind, so a change here must be made there too. The table is built once, at the first call.
const ui::Table &controlliBack01()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 240, 240, 5775, 255, "Percorso del File di Backup"},
        {"Text1", Kind::Edit, 240, 540, 5775, 315, "", nullptr, ui::ReadOnly},
        // The chooser shows after "Modifica Path".
        {"Drive1", Kind::Combo, 240, 1020, 3255, 315, "", nullptr, ui::Hidden},
        {"Dir1", Kind::Tree, 240, 1440, 3255, 2355, "", nullptr, ui::Hidden},
        {"File1", Kind::List, 3600, 1020, 2415, 2775, "", nullptr, ui::Hidden},
        {"cmdok", Kind::Button, 240, 3960, 1455, 495, "OK"},
        {"Command1", Kind::Button, 2400, 3960, 1455, 495, "Modifica Path"},
        {"Command2", Kind::Button, 4560, 3960, 1455, 495, "Annulla"},
    };
    return table;
}
} // namespace

back01::back01(Session &session, QWidget *parent)
    : Form(win::back01, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Creazione copia di Backup"));
    setClientTwips(6255, 4695);
    // Freezes the size worked out from the twips, so it must come after setClientTwips().
    setFixedSize(size());

    const ui::Controls &c = declare(controlliBack01());
    m_text1 = c.get<QLineEdit>("Text1");

    // The copy may go to any folder of any volume of this machine: it starts in the program's
    // own drive (the root).
    m_folders = new QFileSystemModel(this);
    // Folders only: the files of the current one appear in File1.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    const QString root = session.rootMap().root();
    m_drive1 = c.get<QComboBox>("Drive1");
    m_drive1->addItem(root);
    m_drive1->addItems(unita());
    m_dir1 = c.get<QTreeView>("Dir1");
    m_dir1->setModel(m_folders);
    // Connected after the box is filled: the first addItem() already changes the current text, and
    // drive1Change() would then run before m_dir1 and m_file1 are set.
    on(m_drive1, &QComboBox::currentTextChanged, [this](const QString &volume) { drive1Change(volume); });
    // Column 0, the name, is the one left visible.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_dir1->hideColumn(column);
    m_dir1->header()->hide();
    // The selection model exists once setModel() has run, and a later setModel() would replace it
    // and lose this connection.
    on(m_dir1->selectionModel(), &QItemSelectionModel::currentChanged,
       [this](const QModelIndex &current) { dir1Change(current); });

    m_file1 = c.get<QListWidget>("File1");
    // The initial root raised no signal, so the tree and the list are filled by hand, now that
    // m_file1 exists.
    drive1Change(root);
    onFileChosen(m_file1, [this](const QString &nome) { file1Click(nome); });
    on(c.get<QPushButton>("cmdok"), &QPushButton::clicked, [this] { cmdokClick(); });
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { command1Click(); });
    connect(c.get<QPushButton>("Command2"), &QPushButton::clicked, this, &QWidget::close);

    centre();
}

QStringList back01::unita()
{
    QStringList volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // A root path mounted more than once is offered once.
        if (volume.isValid() && volume.isReady() && !volumes.contains(volume.rootPath()))
            volumes << volume.rootPath();
    }
    return volumes;
}

void back01::drive1Change(const QString &volume)
{
    m_folders->setRootPath(volume);
    m_dir1->setRootIndex(m_folders->index(volume));
    // Moving the tree's root does not change its current item, so dir1Change() would not run and
    // the list would keep the files of the previous volume.
    mostraCartella(volume);
}

// "/" and "a.db" give "/a.db", "/dati" and "a.db" give "/dati/a.db"; an empty folder gives the
// name alone.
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
    // Kept in step with the list, since file1Click() joins the chosen name to it.
    m_folder = folder;
    m_file1->clear();
    // Names are matched without regard to case, as on the program's original drive.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    m_file1->addItems(names);
}

void back01::dir1Change(const QModelIndex &index)
{
    // The index is invalid when the tree has no current item; the list then stays as it is.
    if (index.isValid())
        mostraCartella(m_folders->filePath(index));
}

void back01::file1Click(const QString &name)
{
    m_text1->setText(percorsoFile(m_folder, name));
}

void back01::command1Click()
{
    m_drive1->show();
    m_dir1->show();
    m_file1->show();
    // From here the path can also be typed, which is how a file that does not exist yet gets its
    // name.
    m_text1->setReadOnly(false);
    m_text1->setFocus();
}

void back01::cmdokClick()
{
    // The checks, the question before overwriting and the messages are all in copia(). Its result
    // is not used: the window stays open whatever the outcome.
    backup::copia(m_session, m_text1->text());
}
