/*
 * Shows the eanconv rows of one supplier in an editable grid and writes changes back to the table.
 * The model holds edits in its cache until submit() or a deletion reaches scrivi(); submitAll()
 * then calls the overridden insertRowIntoTable() and updateRowInTable(), which put the row through
 * controlla() first. m_rifiutata carries a refusal from those overrides back to scrivi(), so that
 * it is not taken for a database error. A load through select() ends with an empty line for a new
 * row, and submit(), the insert and the deletion all treat that line apart.
 */
#include "catalogue/ali01.h"

#include "catalogue/catalog_cattools.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/ui/gridview.h"
#include "platform/ui/guard.h"
#include "platform/ui/messages.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlField>
#include <QStyle>

namespace conversione {

namespace {

// What each field can hold: a text of so many characters, a whole number or a number.
struct Campo
{
    const char *nome;
    int larghezza; // 0: a whole number; -1: any number
};

// The limits controlla() applies, looked up in the record by column name. With um at 2 characters
// a typed "KGM" is refused; a column left out of this list passes without a check of its value.
const Campo campi[] = {
    {"codfor", 0},
    {"ean", 13},
    {"fatconv", 0},
    {"fatconv2", 0},
    {"fatconv3", 0},
    {"fatconv4", 0},
    {"azione", 1},
    {"eanalternativo", 13},
    {"eanalternativo2", 13},
    {"eanalternativo3", 13},
    {"eanalternativo4", 13},
    {"azione2", 1},
    {"azione3", 1},
    {"azione4", 1},
    {"desart", 100},
    {"przlis", -1},
    {"um", 2},
    {"iva", 2},
    {"imb", 3},
    {"codart", 13},
};

// Blanks count as empty too, so a cell holding only spaces is treated like one never filled.
bool vuoto(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

ModelloFiltro::ModelloFiltro(Database &db, MessageService &messages, QObject *parent)
    : QSqlTableModel(parent, db.connection()), m_db(db), m_messages(messages)
{
    // The table comes first: fieldIndex() below finds ean only once the model knows the table's
    // columns.
    setTable(QStringLiteral("eanconv"));
    // Written as the grid leaves a row (the view submits then), by submit() below.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setSort(fieldIndex(QStringLiteral("ean")), Qt::AscendingOrder);
}

void ModelloFiltro::scegliFornitore(int fornitore)
{
    // setFilter() reloads by itself only when a query is already active. Before the first load it
    // just keeps the condition, which is why ali01::fornitore() calls select() after it.
    setFilter(QStringLiteral("codfor = %1").arg(fornitore));
}

bool ModelloFiltro::select()
{
    const bool ok = QSqlTableModel::select();
    // QSqlTableModel may read a long result in blocks. Everything is fetched before the empty line
    // is added, so that rowCount() is final and rigaNuova() really is the last line.
    while (canFetchMore())
        fetchMore();
    // With 40 rows loaded the new line gets index 40, and rigaNuova() gives 41 - 1 = 40.
    insertRow(rowCount());
    return ok;
}

bool ModelloFiltro::submit()
{
    // The empty line for a new row is pending from its insertion: alone, there is nothing to write.
    bool daScrivere = false;
    for (int r = 0; r < rowCount() && !daScrivere; ++r) {
        if (r != rigaNuova()) {
            for (int c = 0; c < columnCount() && !daScrivere; ++c)
                daScrivere = isDirty(index(r, c));
            continue;
        }
        // isDirty() is true for every cell of an inserted row, so the new line is judged by its
        // content instead: one cell that is not blank is enough to write it.
        const QSqlRecord nuova = record(r);
        for (int i = 0; i < nuova.count() && !daScrivere; ++i)
            daScrivere = !vuoto(nuova.value(i));
    }
    if (!daScrivere)
        return true;
    return scrivi();
}

// submitAll() stops at the first row that fails. When all succeed it reloads through select(),
// which also puts a fresh empty line at the end.
bool ModelloFiltro::scrivi()
{
    // Cleared before each write; a refusal left from an earlier one would make a database error
    // pass for a refused row and the typed values would be dropped.
    m_rifiutata = false;
    if (submitAll())
        return true;
    // The flag is tested before lastError(), which can still hold the failure of an earlier write
    // when a check, not the database, stopped this one.
    if (m_rifiutata || !lastError().isValid()) {
        select(); // the refused row goes back to what the table holds
        return false;
    }
    const DbError errore(m_db.reportFailure(lastError(), tableName()).toStdString());
    m_messages.inform(ui::failureText(errore), msg::Icon::Critical);
    return false;
}

// Changes the record as it checks it: numbers typed as text become numbers and the barcode gets
// its full length, so the caller must write this record and not the one it received. prima is the
// row's key as stored, or null for a new row.
QString ModelloFiltro::controlla(QSqlRecord &values, const QSqlRecord *prima) const
{
    if (vuoto(values.value(QStringLiteral("codfor"))))
        return QStringLiteral("Attenzione !!!! Fornitore non inserito ...");
    for (const Campo &c : campi) {
        const QString nome = QLatin1String(c.nome);
        const QVariant v = values.value(nome);
        // Empty cells are accepted whatever their type; the supplier, tested above, is the one
        // value that must be there.
        if (values.indexOf(nome) < 0 || vuoto(v))
            continue;
        const QString testo = v.toString();
        bool numerico = false;
        // A decimal comma is accepted: "12,50" in przlis is read as 12.5. The same reading makes
        // "2,5" in fatconv fail, because a whole number must equal its truncated value and fit in
        // 32 bits.
        const double n = QString(testo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&numerico);
        const bool valido = c.larghezza > 0    ? testo.size() <= c.larghezza
                            : c.larghezza == 0 ? numerico && n == std::trunc(n) && std::abs(n) <= 2147483647.0
                                               : numerico;
        if (!valido)
            return QStringLiteral("Attenzione !!!! Valore non valido nel campo %1: %2").arg(nome, testo);
        if (c.larghezza <= 0)
            values.setValue(nome, c.larghezza == 0 ? QVariant(qint64(n)) : QVariant(n));
    }
    // Done after the length check, so a barcode of 14 characters has already been refused rather
    // than cut. An empty one stays empty.
    if (!vuoto(values.value(QStringLiteral("ean"))))
        values.setValue(QStringLiteral("ean"), vb::fixed(values.value(QStringLiteral("ean")).toString(), 13));
    const QVariant codfor = values.value(QStringLiteral("codfor"));
    const QVariant ean = values.value(QStringLiteral("ean"));
    // An edited row is itself in the table, so looking up its unchanged key would report it as its
    // own duplicate. The lookup runs only for a new row or when the supplier or barcode changed;
    // both barcodes are compared at 13 characters, so a difference in padding is no change.
    const bool stessaChiave = prima && prima->value(QStringLiteral("codfor")) == codfor &&
                              vb::fixed(prima->value(QStringLiteral("ean")).toString(), 13) == ean.toString();
    if (!stessaChiave &&
        m_db.first(QStringLiteral("SELECT 1 FROM eanconv WHERE codfor = ? AND ean = ?"), {codfor, ean}))
        return QStringLiteral("Attenzione !!!! Il codice Ean %1 è già presente per il fornitore %2 ...")
            .arg(ean.toString().trimmed(), codfor.toString());
    return {};
}

bool ModelloFiltro::insertRowIntoTable(const QSqlRecord &values)
{
    // The empty line is pending in each submitAll(), also when another row was edited or deleted.
    // Reporting success for it lets the rest of the write go on.
    bool tuttoVuoto = true;
    for (int i = 0; i < values.count(); ++i)
        tuttoVuoto = tuttoVuoto && vuoto(values.value(i));
    if (tuttoVuoto)
        return true; // the empty line for a new row, left as it was
    QSqlRecord r = values;
    const QString errore = controlla(r, nullptr);
    if (!errore.isEmpty()) {
        m_rifiutata = true;
        m_messages.inform(errore, msg::Icon::Critical);
        return false;
    }
    // The base class puts only the fields marked as generated into the INSERT. Marking them all
    // includes those nobody typed in, which are then written as null instead of being left to the
    // column's default.
    for (int i = 0; i < r.count(); ++i)
        r.setGenerated(i, true);
    return QSqlTableModel::insertRowIntoTable(r);
}

bool ModelloFiltro::updateRowInTable(int row, const QSqlRecord &values)
{
    QSqlRecord r = values;
    // primaryValues() gives the key from before the edit, which controlla() needs to see whether
    // the key has changed.
    const QSqlRecord prima = primaryValues(row);
    const QString errore = controlla(r, &prima);
    if (!errore.isEmpty()) {
        m_rifiutata = true;
        m_messages.inform(errore, msg::Icon::Critical);
        return false;
    }
    return QSqlTableModel::updateRowInTable(row, r);
}

} // namespace conversione

namespace {

using ui::Kind;

// Positions and sizes are in twips, and a control that names a frame is placed inside it: fo1 at
// 300 lies within Frame1, which itself starts at 540. The constructor finds controls by these
// names, so "f03" must be spelled the same in both places.
const ui::Table &controlliAli01()
{
    static const ui::Table t = {
        {"Label1", Kind::Label, 0, 0, 11280, 480, "", nullptr, ui::AlignCenter},
        {"Frame1", Kind::Group, 120, 540, 7440, 735, "Selezione Fornitore"},
        {"fo1", Kind::Radio, 120, 300, 1400, 300, "Fornitore 1", "Frame1"},
        {"fo2", Kind::Radio, 1560, 300, 1400, 300, "Fornitore 2", "Frame1"},
        {"f03", Kind::Radio, 3000, 300, 1400, 300, "Fornitore 3", "Frame1"},
        {"Label2", Kind::Label, 4440, 300, 2880, 255, "Azione: M=moltiplica,D=Divide", "Frame1"},
        {"Command1", Kind::Button, 9960, 540, 600, 735, "", nullptr, ui::None, 0, "Uscita programma"},
        {"Command2", Kind::Button, 10620, 540, 600, 735, "", nullptr, ui::None, 0, "Uscita programma"},
        {"DBGrid1", Kind::Grid, 0, 1380, 11280, 6720},
    };
    return t;
}

} // namespace

ali01::ali01(Session &session, QWidget *parent)
    : Form(QLatin1String(catalogo::finestre::ali01), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Tabella fattori moltiplicatori/divisori"));
    setClientTwips(11280, 8100);
    const ui::Controls &c = declare(controlliAli01());
    m_grid = c.get<ui::GridView>("DBGrid1");
    m_model = new conversione::ModelloFiltro(session.dati, session.messages(), this);
    m_grid->setModel(m_model);
    m_grid->setFixedColumnTwips(300);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The one grid of the catalogue edited in place: a double-click, F2 or a typed key opens the cell.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // Sends the grid's events through eventFilter(), where Del is caught.
    m_grid->installEventFilter(this);
    const std::pair<const char *, int> scelte[] = {{"fo1", 1}, {"fo2", 2}, {"f03", 3}};
    // numero is a structured binding, which a C++17 lambda cannot capture by name; n takes its
    // value.
    for (const auto &[nome, numero] : scelte)
        on(c.get<QRadioButton>(QLatin1String(nome)), &QRadioButton::clicked,
           [this, n = numero] { fornitore(n); });
    for (const char *nome : {"Command1", "Command2"}) {
        auto *b = c.get<QPushButton>(QLatin1String(nome));
        b->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        on(b, &QPushButton::clicked, [this] { close(); });
    }

    // The grid takes the keys first: a supplier choice with the focus would keep the others out
    // of the tab order.
    m_grid->setFocus();
    // setChecked() does not emit clicked, so the first load is called explicitly.
    c.get<QRadioButton>("fo1")->setChecked(true);
    fornitore(1);
    // After loading: five columns, named as the list names them.
    const std::pair<const char *, const char *> cinque[] = {{"codfor", "CodFor"},
                                                            {"ean", "Ean"},
                                                            {"fatconv", "NXM"},
                                                            {"azione", "Azione"},
                                                            {"eanalternativo", "EanAlternativo"}};
    // fornitore() shows all columns under their field names, so the choice of five has to come
    // after it.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_grid->setColumnHidden(i, true);
    for (const auto &[campo, titolo] : cinque) {
        const int i = m_model->fieldIndex(QLatin1String(campo));
        m_model->setHeaderData(i, Qt::Horizontal, QLatin1String(titolo));
        m_grid->setColumnHidden(i, false);
    }
}

// Loads the supplier's rows and resets the columns, then makes the first line current. The line
// for a new row counts too, so a supplier without rows starts on that one.
void ali01::fornitore(int numero)
{
    m_model->scegliFornitore(numero);
    m_model->select();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        m_grid->setColumnHidden(i, false);
        m_model->setHeaderData(i, Qt::Horizontal, m_model->record().fieldName(i));
    }
    const int larghezze[] = {700, 2200, 1000, 600, 600};
    for (int i = 0; i < 5 && i < m_model->columnCount(); ++i)
        m_grid->setColumnWidth(i, twips(larghezze[i]));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

// The line for a new row is skipped even when selected, since the table holds nothing for it. The
// other rows are only marked by removeRow(); the DELETE statements run in scrivi().
void ali01::eliminaSelezionate()
{
    QList<int> righe;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        if (i.row() != m_model->rigaNuova())
            righe << i.row();
    // From the bottom up, so that no removal can shift a row still to come: with rows 2 and 5
    // selected, 5 goes first and 2 keeps its index.
    std::sort(righe.begin(), righe.end(), std::greater<int>());
    for (int r : righe)
        m_model->removeRow(r);
    // Rows the database kept come back.
    if (!m_model->scrivi())
        m_model->select();
}

bool ali01::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Keys typed into a cell go to its editor, not here.
        guarded([this] { eliminaSelezionate(); });
        // Del ends here; passed on, it would reach a grid that opens a cell on any typed key.
        return true;
    }
    return Form::eventFilter(watched, event);
}
