/*
 * Runs the window in which the user picks a supplier, a file and an invoice, and then starts the
 * import. The supplier decides the folder and its list of files; the chosen file is scanned into
 * fatsorv and shown in the grid; the chosen row fills m_fattura, the state that the import and the
 * check window work from. A successful import leaves its lines in variatil and opens art17 on the
 * same m_fattura. An invoice number of 0 means that none is chosen.
 */
#include "invoices/lis09.h"

#include "core/session.h"
#include "invoices/art17.h"
#include "platform/ui/busy.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/dates.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {
using ui::Kind;
// The names are the keys the constructor looks up with c.get, so a control renamed here must be
// renamed there. A control that names a frame is placed from that frame's corner: drv lies at 240,
// 300 inside Frame1, not in the window.
const ui::Table &controlliLis09()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 120, 60, 8415, 375, "CONTROLLO FATTURE FORNITORI"},
        {"Frame1", Kind::Group, 120, 480, 2655, 1095, "Selezione Fornitore"},
        {"drv", Kind::Radio, 240, 300, 2175, 300, "Dravonelli", "Frame1"},
        {"vmt", Kind::Radio, 240, 660, 2175, 300, "Vermot", "Frame1"},
        {"Frame2", Kind::Group, 120, 1680, 2655, 4335, "Selezione file fatture"},
        {"File1", Kind::List, 120, 300, 2415, 2535, "", "Frame2"},
        {"Label2", Kind::Label, 120, 2940, 2415, 255, "Numero file", "Frame2"},
        {"numfatw", Kind::Edit, 120, 3240, 2415, 315, "", "Frame2"},
        {"Command3", Kind::Button, 120, 3660, 2415, 495, "Elimina file", "Frame2", ui::None, 0,
         "Cancellazione file fatture ricevute"},
        {"Frame3", Kind::Group, 2880, 480, 5655, 5535, "Selezione Numero Fattura"},
        {"flex1", Kind::Grid, 120, 300, 5415, 5115, "", "Frame3", ui::Hidden},
        {"Label3", Kind::Label, 120, 6180, 1815, 255, "Nome File generato"},
        {"Label4", Kind::Label, 1980, 6180, 6555, 255, ""},
        {"ProgressBar1", Kind::Progress, 120, 6540, 8415, 255, "", nullptr, ui::Hidden},
        {"Command1", Kind::Button, 4680, 6960, 1815, 495, "Elabora", nullptr, ui::None, 0,
         "Importa fattura "},
        {"Command2", Kind::Button, 6720, 6960, 1815, 495, "Uscita", nullptr, ui::None, 0, "Uscita programma"},
    };
    return table;
}
} // namespace

lis09::lis09(Session &session, QWidget *parent)
    : Form(QStringLiteral("lis09"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controllo Fatture Dravonelli"));
    setClientTwips(8655, 7575);
    // Comes after setClientTwips, as it freezes the size the window has at that moment.
    setFixedSize(size());
    const ui::Controls &c = declare(controlliLis09());
    ui::styleTitle(c.get<QLabel>("Label1"));
    m_drv = c.get<QRadioButton>("drv");
    m_vmt = c.get<QRadioButton>("vmt");
    m_file1 = c.get<QListWidget>("File1");
    m_numfatw = c.get<QLineEdit>("numfatw");
    m_flex1 = c.get<ui::GridView>("flex1");
    m_progress = c.get<QProgressBar>("ProgressBar1");
    m_label4 = c.get<QLabel>("Label4");
    // The column names match the aliases of the SELECT in leggiGriglia, and scegliFattura reads
    // its values by them; the three must change together.
    m_model = new ui::SqlGridModel({{"Anno", 600, ui::Cell::Number},
                                    {"Numero", 800, ui::Cell::Number},
                                    {"Data", 1300, ui::Cell::Date},
                                    {"tipo", -1}},
                                   this);
    m_flex1->setModel(m_model);
    m_flex1->setFixedColumnTwips(200);
    m_flex1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The clicked signal follows the user's click and not setChecked, so scegliFornitore can check
    // the button itself without being called again.
    on(m_drv, &QRadioButton::clicked, [this] { scegliFornitore(invoices::Fornitore::Dravonelli); });
    on(m_vmt, &QRadioButton::clicked, [this] { scegliFornitore(invoices::Fornitore::Vermot); });
    onFileChosen(m_file1, [this](const QString &nome) { scegliFile(nome); });
    on(m_flex1, &QTableView::clicked, [this](const QModelIndex &i) { scegliFattura(i.row()); });
    // The fixed column selects its row when clicked: the invoice chosen is the one it shows.
    on(m_flex1->verticalHeader(), &QHeaderView::sectionClicked, [this](int row) { scegliFattura(row); });
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { elabora(); });
    on(c.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { eliminaFile(); });
    connect(c.get<QPushButton>("Command2"), &QPushButton::clicked, this, &QWidget::close);
    // setChecked emits no clicked, so the first supplier is also chosen by a direct call; without
    // it the folder would not be listed when the window opens.
    m_drv->setChecked(true);
    scegliFornitore(invoices::Fornitore::Dravonelli);
    // The file list first: a radio button with the focus takes its sibling out of the tab order.
    m_file1->setFocus();
    centre();
}

// Depends on m_fattura.fornitore, which must be set first. The drive falls back to C: when the
// session has none, and callers pass the result through m_session.local before they use the disk.
QString lis09::cartella() const
{
    const QString unita =
        m_session.unita_disco.text().isEmpty() ? QStringLiteral("C:") : m_session.unita_disco.text();
    return invoices::cartellaFatture(m_fattura.fornitore, unita);
}

void lis09::scegliFornitore(invoices::Fornitore fornitore)
{
    (fornitore == invoices::Fornitore::Vermot ? m_vmt : m_drv)->setChecked(true);
    // Stored before the folder is created and listed, because cartella reads the supplier from
    // here.
    m_fattura.fornitore = fornitore;
    m_fattura.descrizioneFornitore = invoices::descrizioneFornitore(fornitore);
    m_numfatw->clear();
    // Creates the folder if it is missing, so that a supplier's first use has a place to put
    // files.
    QDir().mkpath(m_session.local(cartella()));
    elencaFile();
}

// Taken from the list on screen, not from the disk: eliminaFile uses it to accept just a name the
// user can see.
QStringList lis09::files() const
{
    QStringList out;
    for (int i = 0; i < m_file1->count(); ++i)
        out << m_file1->item(i)->text();
    return out;
}

void lis09::elencaFile()
{
    // addItems appends, so without this the names of the previous folder would stay in the list.
    m_file1->clear();
    QDir dir(m_session.local(cartella()));
    dir.setNameFilters({QStringLiteral("*.txt")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    m_file1->addItems(dir.entryList()); // name filters ignore case on every platform
}

// Shows what the last scan left in fatsorv. The order is by year and number, not the file order of
// esito.fatture, so a grid row must not be used as an index into that vector.
void lis09::leggiGriglia()
{
    m_model->run(
        m_session.dati,
        QStringLiteral(
            "SELECT anno AS Anno, numero AS Numero, dataor AS Data, tipo FROM fatsorv WHERE tipo = 'F' "
            "ORDER BY anno, numero"));
    m_flex1->layColumns();
}

RootMap::Found lis09::fileScelto() const
{
    // The listed name as it is: of two names differing only in case, neither is read.
    return RootMap::listed(QDir(m_session.local(cartella())).filePath(m_numfatw->text()));
}

void lis09::scegliFile(const QString &name)
{
    // Set before the scan, because fileScelto takes the name from this box.
    m_numfatw->setText(name);
    // Of two names differing only in case the scan reads neither, and its list stays empty.
    const invoices::EsitoScansione esito =
        invoices::scansiona(m_session.dati, m_fattura.fornitore, fileScelto().path, name, m_session.today());
    // Drops the invoice of the previous file. scegliFattura resets too, but it is not called when
    // the grid is empty, and elabora would then find the old number.
    m_fattura.numero = 0;
    m_fattura.anno = 0;
    m_fattura.data = {};
    m_fattura.fileUscita.clear();
    m_label4->clear();
    // The grid is still read after an error, since a bad date leaves the invoices found before it
    // in fatsorv.
    if (!esito.errore.isEmpty())
        m_session.messages().inform(esito.errore, msg::Icon::Critical);
    m_flex1->show();
    leggiGriglia();
    if (m_model->rowCount() > 0)
        scegliFattura(0);
}

void lis09::scegliFattura(int row)
{
    // Reset before the row is checked: a row outside the grid, -1 included, leaves the number at
    // 0, which elabora refuses.
    m_fattura.numero = 0;
    m_fattura.anno = 0;
    m_fattura.fileUscita.clear();
    m_label4->clear();
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_flex1->selectRow(row);
    m_fattura.anno = m_model->value(row, QStringLiteral("Anno")).toInt();
    m_fattura.numero = m_model->value(row, QStringLiteral("Numero")).toInt();
    // The date is stored as text; one that cannot be read gives an invalid QDate and does not
    // prevent the choice.
    const auto data = vb::fromDbText(m_model->value(row, QStringLiteral("Data")).toString());
    m_fattura.data = data ? data->date() : QDate();
    // Built from the supplier and the number, so it follows the assignment of both.
    m_fattura.fileUscita = invoices::fileUscita(m_fattura.fornitore, m_fattura.numero);
    m_label4->setText(m_fattura.fileUscita);
}

void lis09::elabora()
{
    // A click or key made while the invoice is read goes nowhere, until its last message.
    BusyScope busy;
    Session &s = m_session;
    if (m_fattura.numero == 0) {
        s.messages().inform(QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore..."),
                            msg::Icon::Information);
        return;
    }
    if (m_numfatw->text().trimmed().isEmpty()) {
        s.messages().inform(QStringLiteral("Attenzione !!! Devi prima selezionare il file ..."),
                            msg::Icon::Information);
        return;
    }
    // The name is resolved again, against the folder as it stands now and not as it was at the
    // scan.
    const RootMap::Found file = fileScelto();
    if (file.isAmbiguous()) {
        s.messages().inform(RootMap::ambiguousText(file.ambiguous), msg::Icon::Critical);
        return;
    }
    m_progress->show();
    // A range of 0 to 0 makes the bar a busy sign without a percentage, as importa reports no
    // progress. The range 0 to 1 with value 1 then shows it full, also after a failure.
    m_progress->setRange(0, 0);
    const invoices::EsitoImport esito = invoices::importa(s.dati, file.path, m_fattura, s.today());
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
    if (!esito.ok) {
        s.messages().inform(esito.errore, msg::Icon::Critical);
        return;
    }
    if (!esito.costiZero.isEmpty()) {
        QStringList righe;
        for (int n : esito.costiZero)
            righe << QString::number(n);
        s.messages().inform(
            QStringLiteral("Attenzione: costo 0 ") +
                (righe.size() == 1 ? QStringLiteral("alla riga ") : QStringLiteral("alle righe ")) +
                righe.join(QStringLiteral(", ")) + QStringLiteral(" del file (segnate \"") +
                invoices::notaCostoZero + QStringLiteral("\")"),
            msg::Icon::Exclamation);
    }
    // The cast gives null when the window shown is not an art17, and then there is nothing to hand
    // the invoice to.
    auto *check = qobject_cast<art17 *>(s.windows().show(QStringLiteral("art17")));
    if (check)
        check->apri(m_fattura);
}

void lis09::eliminaFile()
{
    Session &s = m_session;
    // Only a plain name of the listed folder is removed; the question names it.
    const QString name = QFileInfo(m_numfatw->text()).fileName();
    // The comparison is case sensitive, so a name typed in another case does not count as listed
    // and is not removed.
    const bool elencato = !name.isEmpty() && files().contains(name);
    const QString path = QDir(s.local(cartella())).filePath(name);
    if (!s.messages().askYesNo(
            QStringLiteral("Attenzione  !!  Sei sicuro di voler Eliminare i prodotti importati ?") +
                (elencato ? QStringLiteral("\n") + path : QString()),
            msg::Icon::Information, true, QStringLiteral("Elimina prodotti importati")))
        return;
    if (m_numfatw->text().isEmpty()) {
        Message m;
        m.text = QStringLiteral("Attenzione !!! Devi prima selezionare il file ...");
        m.buttons = msg::Buttons::YesNo;
        m.defaultButton = msg::Answer::Yes;
        s.messages().show(m, this);
        return;
    }
    // A name that is not listed skips the removal without a message. The list is then read again
    // from the disk, so a file that could not be removed shows up again.
    if (elencato && !QFile::remove(path))
        s.messages().inform(QStringLiteral("Il file %1 non si può eliminare.").arg(path),
                            msg::Icon::Critical);
    m_numfatw->clear();
    elencaFile();
    // The grid stays hidden until scegliFile shows it again. m_fattura may still hold a number,
    // but elabora stops at the emptied name box.
    m_flex1->hide();
}
