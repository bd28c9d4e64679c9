#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "platform/ui/form.h"
#include "support/core_testsession.h"
#include "support/testservers.h"
#include "terminals/engine/importprofile.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

// One test over every registered window: each declared control exists under its code name, lies
// inside its parent, takes its place in the tab order, overlaps no sibling unless declared to, and
// the window grabs to a picture. TARVEK_GRAB_DIR keeps the pictures for a look.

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
            QString path = p.readingPath ? p.readingPath(s) : QStringLiteral("C:") + p.readingFile;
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

        const QPixmap picture = window->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(coloriDistinti(picture), 2);
        if (!grabs.isEmpty())
            picture.save(QDir(grabs).filePath(name + QStringLiteral(".png")));
        s.windows().unload(name);
        QApplication::processEvents();
    }
}
