#include "app/windowcatalog.h"
#include "core/main_window.h"
#include "core/servers.h"
#include "core/session.h"
#include "platform/ui/form.h"
#include "support/core_testsession.h"
#include "support/testpaths.h"
#include "support/testservers.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>

// One test over every registered window: each declared control exists under its code name, lies
// inside its parent, takes its place in the tab order, overlaps no sibling unless declared to, and
// the window grabs to a picture. TARVEK_GRAB_DIR keeps the pictures for a look. Open, its grids
// scrolled to their end, it holds no read of either database.

namespace {

class WindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        // A store whose Moby folder is known (the main window reads the shop record again).
        ts.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")},
                             {QStringLiteral("riferi"), QStringLiteral("4286")}});
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        s.unita_disco = QStringLiteral("C:");
        s.codice_cliente = 1;
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.riferimento = QStringLiteral("4286");
        // The reading files the import windows want before they open.
        for (const terminals::ImportWindowProfile &p : terminals::importWindowProfiles()) {
            QString path =
                p.readingPath ? p.readingPath(s).value_or(QString()) : QStringLiteral("C:") + p.readingFile;
            path.replace(QStringLiteral("{anno}"), QStringLiteral("2024"))
                .replace(QStringLiteral("{cartella}"), s.cartella_dati)
                .replace(QLatin1Char('*'), QString());
            ts.scriviFile(path, "1234567890128;1\r\n");
        }
        ts.scriviFile(QStringLiteral("C:\\prova\\letture.csv"), "1234567890128;1\r\n");
        // The Telxon inventory file of a shop without its data record (a blank shop code).
        ts.scriviFile(QStringLiteral("C:\\tarvek\\00   .DAT"), "1234567890128   1\r\n");
        // The order-server check connects when it opens: to a loopback port where nobody listens.
        net::ServerRole consorzio = servers::consorzio();
        consorzio.host = QStringLiteral("127.0.0.1");
        consorzio.port = closedPort();
        servers::settings(s).store(consorzio);
        // So does the pending order download of the spreadsheet order windows.
        net::ServerRole aggiornamenti = servers::aggiornamenti();
        aggiornamenti.host = QStringLiteral("127.0.0.1");
        aggiornamenti.port = closedPort();
        servers::settings(s).store(aggiornamenti);
        // A catalogue and an order longer than a grid reads at once.
        s.dati.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                           "INSERT INTO articolo (codart, desart, tipges, przart, imbart, ivart, umart, "
                           "desgru, dessot, colli) "
                           "SELECT i, 'ARTICOLO ' || i, 'M', 1, 1, 10, 'PZ', 'GRUPPO ' || (i % 9), 'SOTTO ' "
                           "|| (i % 4), i % 3 "
                           "FROM n"));
        s.dati.exec(
            QStringLiteral("INSERT INTO codean (eanare, codare) SELECT printf('80%011d', codart), codart "
                           "FROM articolo"));
        s.dati.exec(QStringLiteral("INSERT INTO testa (anno, numero, cliente, fl3ts, sel, dataor) VALUES "
                                   "(2024, 1, 1, 'I', 'X', '2024-03-05 00:00:00')"));
        s.dati.exec(QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, articoli, quantita, bflag3) "
                                   "SELECT 2024, 1, codart, codart, 1, 0 FROM articolo"));
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        app::registerWindows(s);
    }

    CoreTestSession ts;
    Session &s = ts.session();
};

// Position of each widget in the window's focus chain.
QHash<QWidget *, int> focusChain(QWidget *window)
{
    QHash<QWidget *, int> at;
    int i = 0;
    for (QWidget *w = window->nextInFocusChain(); w && w != window && !at.contains(w);
         w = w->nextInFocusChain())
        at.insert(w, i++);
    return at;
}

} // namespace

namespace {

QString captionOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return {};
}

// The width a one-line caption needs, or 0 for controls that wrap or hold no caption.
int captionWidth(const QWidget *w)
{
    const QString text = captionOf(w);
    if (text.trimmed().isEmpty() || text.contains(u'\n'))
        return 0;
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
            return 0;
        const QMargins m = label->contentsMargins();
        return label->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * label->margin();
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return w->sizeHint().width();
    // Push buttons: the text itself must fit; the frame may be tight.
    QString plain = text;
    plain.remove(u'&');
    return w->fontMetrics().horizontalAdvance(plain);
}

} // namespace

TEST_F(WindowsTest, EveryRegisteredWindowIsDeclaredAndDrawsCleanly)
{
    const QStringList names = s.windows().registeredNames();
    ASSERT_GE(names.size(), 15);
    const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR");
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QWidget *window = s.windows().show(name);
        ASSERT_TRUE(window);
        auto *form = qobject_cast<Form *>(window);
        ASSERT_TRUE(form);
        QApplication::processEvents();
        const ui::Table &table = form->declared();
        ASSERT_FALSE(table.empty());

        const QHash<QWidget *, int> chain = focusChain(window);
        int lastFocus = -1;
        std::vector<std::pair<const ui::Control *, QWidget *>> made;
        for (const ui::Control &c : table) {
            SCOPED_TRACE(c.name);
            QWidget *w = form->controls().get(QString::fromLatin1(c.name));
            ASSERT_TRUE(w);
            EXPECT_EQ(w->objectName(), QLatin1String(c.name));
            EXPECT_EQ(window->findChild<QWidget *>(QLatin1String(c.name)), w);
            ASSERT_TRUE(w->parentWidget());
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << "lies outside its parent";
            if (ui::takesFocus(c.kind)) {
                EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
                ASSERT_TRUE(chain.contains(w)) << "not in the tab order";
                EXPECT_GT(chain.value(w), lastFocus) << "tab order differs from the table";
                lastFocus = chain.value(w);
            }
            made.emplace_back(&c, w);
            // A caption shows whole: no "Primo Liberc".
            const int need = captionWidth(w);
            if (need > 0 && !w->isHidden()) {
                EXPECT_LE(need, w->width()) << "caption cut: " << qPrintable(captionOf(w));
            }
        }
        for (size_t i = 0; i < made.size(); ++i) {
            for (size_t j = i + 1; j < made.size(); ++j) {
                const auto &[a, wa] = made[i];
                const auto &[b, wb] = made[j];
                if (wa->parentWidget() != wb->parentWidget() || wa->isHidden() || wb->isHidden() ||
                    (a->flags & ui::Overlay) || (b->flags & ui::Overlay))
                    continue;
                EXPECT_FALSE(wa->geometry().intersects(wb->geometry())) << a->name << " overlaps " << b->name;
            }
        }

        for (QAbstractItemView *grid : window->findChildren<QAbstractItemView *>()) {
            grid->scrollToBottom();
            QApplication::processEvents();
        }
        EXPECT_EQ(s.dati.openReads(), QStringList());
        EXPECT_EQ(s.client.openReads(), QStringList());

        const QPixmap picture = window->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(coloriDistinti(picture), 2);
        if (!grabs.isEmpty())
            picture.save(QDir(grabs).filePath(name + QStringLiteral(".png")));
        s.windows().unload(name);
        QApplication::processEvents();
    }
}

namespace {

// The sources of src/, by their path from the top of the tree.
QMap<QString, QString> sources()
{
    const QDir top(testpaths::sourceDir());
    QMap<QString, QString> out;
    QDirIterator it(top.filePath(QStringLiteral("src")), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out.insert(top.relativeFilePath(f.fileName()), QString::fromUtf8(f.readAll()));
    }
    return out;
}

// The source of a class: the .cpp beside the header that defines it.
QString sourceOf(const QMap<QString, QString> &files, const QString &className)
{
    const QRegularExpression definition(QStringLiteral("\\bclass\\s+%1\\s*(final\\s*)?[:{]")
                                            .arg(className.section(QStringLiteral("::"), -1)));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".h")) || !definition.match(it.value()).hasMatch())
            continue;
        const QString cpp = it.key().chopped(2) + QStringLiteral(".cpp");
        return files.contains(cpp) ? cpp : it.key();
    }
    return {};
}

// Where a window that shares its class with others is told apart: the sources of the class's own
// area that name its code name, but for the registries.
QStringList declaring(const QMap<QString, QString> &files, const QString &codeName, const QString &own)
{
    QStringList out;
    const QString quoted = u'"' + codeName + u'"';
    const QString area = own.section(u'/', 0, 1) + u'/';
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString name = it.key().section(u'/', -1);
        if (it.key() != own && it.key().startsWith(area) && name.endsWith(QLatin1String(".cpp")) &&
            !name.startsWith(QLatin1String("catalog")) && it.value().contains(quoted))
            out << it.key();
    }
    return out;
}

// Where the main window opens a window: its menu items and buttons.
QMap<QString, QStringList> openedFromMain()
{
    QMap<QString, QStringList> out;
    QMap<QString, QString> path; // control -> "Menu > Item"
    const auto plain = [](const char *caption) { return QString::fromUtf8(caption).remove(u'&').trimmed(); };
    for (const mainwindow::MenuEntry &e : mainwindow::menuEntries()) {
        const QString here =
            e.parent ? path.value(QLatin1String(e.parent)) + QStringLiteral(" > ") + plain(e.caption)
                     : plain(e.caption);
        if (*e.control)
            path.insert(QLatin1String(e.control), here);
        if (e.window)
            out[QLatin1String(e.window)] << QStringLiteral("menu ") + here;
    }
    for (const mainwindow::ButtonEntry &b : mainwindow::buttons()) {
        if (b.window)
            out[QLatin1String(b.window)] << QStringLiteral("button ") + plain(b.caption);
    }
    // "Acquisizione" opens the import window of the shop's terminal type.
    QMap<QString, QStringList> terminals;
    for (const dispatcher::Row &row : dispatcher::rows()) {
        for (const char *window : {row.window, row.otherWindow}) {
            if (window && !terminals[QLatin1String(window)].contains(QLatin1String(row.code)))
                terminals[QLatin1String(window)] << QLatin1String(row.code);
        }
    }
    for (auto it = terminals.cbegin(); it != terminals.cend(); ++it)
        out[it.key()]
            << QStringLiteral("button Acquisizione (Tipo Terminalino %1)").arg(it.value().join(u'/'));
    return out;
}

// The cells of the map's rows by code name, as the file holds them now.
QMap<QString, QStringList> mapRows(const QString &map)
{
    QMap<QString, QStringList> out;
    for (const QString &line : map.split(u'\n')) {
        if (!line.startsWith(QLatin1String("| `")) || !line.endsWith(QLatin1String(" |")))
            continue;
        const QStringList cells = line.mid(2, line.size() - 4).split(QStringLiteral(" | "));
        out.insert(cells.first().mid(1).chopped(1), cells);
    }
    return out;
}

QString readText(const QString &relativePath)
{
    QFile file(QDir(testpaths::sourceDir()).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// src/WINDOWS.md, the map from a window's code name to what the clerk sees (its caption, where the
// main window opens it), what it does and its source, is the one this test makes from the
// registered windows; what each does is written by hand in the file and kept. TARVEK_UPDATE_WINDOWS=1
// writes it anew.
TEST_F(WindowsTest, TheMapOfTheWindowsListsEveryRegisteredWindow)
{
    const QMap<QString, QString> files = sources();
    ASSERT_FALSE(files.isEmpty());
    // As the menu item does before it opens Ord06a, whose caption it is.
    mainwindow::preparaMemorX3(s);
    struct Row
    {
        QString codeName, caption, className;
    };
    std::vector<Row> rows;
    QMap<QString, int> sharing;
    for (const QString &name : s.windows().registeredNames()) {
        QWidget *window = s.windows().load(name);
        ASSERT_TRUE(window) << name.toStdString();
        rows.push_back({name, window->windowTitle().simplified(),
                        QString::fromLatin1(window->metaObject()->className())});
        ++sharing[rows.back().className];
        s.windows().unload(name);
        QApplication::processEvents();
    }
    const QMap<QString, QStringList> opened = openedFromMain();
    const QMap<QString, QStringList> written = mapRows(readText(QStringLiteral("src/WINDOWS.md")));
    QString map = QStringLiteral(
        "# The program's windows\n\n"
        "Each window by its code name: the caption it shows, what it does, where the main window opens it, "
        "and its source (for a window that shares its class with others, also the source that tells it "
        "apart). Captions are as the windows show them on a test shop (\"BOTTEGA DI PROVA\", 5 March "
        "2024); the price list, the promotions and the invoice check add the list, the shop or the "
        "document to theirs. The routines that are no window (prints, imports, the schema, the engines) "
        "are in [ROUTINES.md](ROUTINES.md).\n\n"
        "Made by the test `WindowsTest.TheMapOfTheWindowsListsEveryRegisteredWindow` "
        "(tests/app/windows_test.cpp), which fails when this file is out of step; "
        "`TARVEK_UPDATE_WINDOWS=1 build/tests/test_app --gtest_filter='WindowsTest.TheMap*'` writes it "
        "anew, keeping what each window does; a new window's is to be written in the file.\n\n"
        "| Code name | Caption | What it does | Opened from the main window | Source |\n"
        "|---|---|---|---|---|\n");
    for (const Row &r : rows) {
        const QString own = sourceOf(files, r.className);
        EXPECT_FALSE(own.isEmpty()) << "no source defines " << r.className.toStdString();
        QStringList source{own};
        if (sharing.value(r.className) > 1)
            source += declaring(files, r.codeName, own);
        const QStringList cells = written.value(r.codeName);
        const QString does = cells.size() == 5 ? cells.at(2) : QString();
        EXPECT_FALSE(does.trimmed().isEmpty())
            << "src/WINDOWS.md does not say what " << r.codeName.toStdString() << " does";
        map += QStringLiteral("| `%1` | %2 | %3 | %4 | %5 |\n")
                   .arg(r.codeName, r.caption, does, opened.value(r.codeName).join(QStringLiteral("; ")),
                        source.join(QStringLiteral(", ")));
    }
    QFile file(QDir(testpaths::sourceDir()).filePath(QStringLiteral("src/WINDOWS.md")));
    if (qEnvironmentVariableIsSet("TARVEK_UPDATE_WINDOWS")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(map.toUtf8());
        file.close();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "src/WINDOWS.md is missing";
    EXPECT_EQ(QString::fromUtf8(file.readAll()), map)
        << "src/WINDOWS.md is out of step with the windows: TARVEK_UPDATE_WINDOWS=1 writes it anew";
}

// src/ROUTINES.md, the map of what is no window, is written by hand: each source it names is
// there and holds the routine it names, so that a routine moved or renamed is not looked for in
// vain.
TEST(RoutinesMap, EveryRoutineIsInTheSourceItNames)
{
    const QString map = readText(QStringLiteral("src/ROUTINES.md"));
    ASSERT_FALSE(map.isEmpty()) << "src/ROUTINES.md is missing";
    const QRegularExpression row(QStringLiteral("^\\| `([^`]+)` \\| ([^|]+) \\| ([^|]+) \\|$"),
                                 QRegularExpression::MultilineOption);
    int routines = 0;
    for (auto it = row.globalMatch(map); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++routines;
        const QString name = m.captured(1).section(QStringLiteral("::"), -1);
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
        bool named = false;
        for (const QString &source : m.captured(3).split(QStringLiteral(", "))) {
            const QString text = readText(source.trimmed());
            EXPECT_FALSE(text.isEmpty())
                << source.toStdString() << " (for " << name.toStdString() << ") is not in the sources";
            named = named || word.match(text).hasMatch();
        }
        EXPECT_TRUE(named) << name.toStdString() << " is in none of " << m.captured(3).toStdString();
    }
    EXPECT_GT(routines, 20);
}
