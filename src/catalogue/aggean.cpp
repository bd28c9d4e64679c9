/*
 * Shows the barcodes tied to one article in a grid that cannot be edited, and prints them as
 * EAN-13 bars. The window starts on article 0, which stands for none, until carica is given a
 * code; carica runs the query into the grid's model. Printing reads the codes back from that same
 * model, not from the database, then closes the window.
 */
#include "catalogue/aggean.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/print/ean.h"
#include "platform/print/printer.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace catalogo {

// The aliases are the column names the grid is built with, and stampa reads CodiceEan by name, so
// they change together. The one placeholder takes the article code.
const QString &queryEan()
{
    static const QString sql = QStringLiteral(
        "SELECT eanare AS CodiceEan, codare AS CodiceArticolo FROM codean WHERE codare = ? ORDER BY eanare");
    return sql;
}

// Only endDoc tells whether the print succeeded; with no codes the loop is skipped and its result
// is still returned.
bool stampaEan(Printer &printer, const QStringList &codici)
{
    for (const QString &codice : codici) {
        // Thirteen characters cut to twelve: 8012345678901 becomes 801234567890, without the last
        // place, which in EAN-13 is the check digit.
        QString corrente = vb::fixed(codice, 13).left(12);
        const QString barre = ean13(corrente);
        printer.print(QStringLiteral(" "));
        printer.setFontName(QStringLiteral("code ean13"));
        printer.setFontSize(25);
        printer.print(barre);
    }
    return printer.endDoc();
}

} // namespace catalogo

namespace {

using ui::Kind;

// Positions and sizes are in twips. The constructor finds the controls by these names, so a name
// changed here must change there too.
const ui::Table &controlliAggEan()
{
    static const ui::Table t = {
        {"Frame1", Kind::Group, 360, 240, 3495, 3615, "Elenco Codici Ean associati"},
        {"DBGrid1", Kind::Grid, 60, 240, 3375, 3315, "", "Frame1"},
        {"Label1", Kind::Label, 120, 4200, 1140, 375, "Codice Articolo"},
        {"codarw", Kind::Edit, 1320, 4200, 1455, 375, "", nullptr, ui::ReadOnly | ui::AlignCenter},
        {"Command2", Kind::Button, 120, 5040, 1455, 855, "Stampa Ean"},
        {"Command1", Kind::Button, 2520, 5040, 1575, 855, "Esci"},
    };
    return t;
}

} // namespace

aggean::aggean(Session &session, QWidget *parent)
    : Form(win::aggean, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Aggancio Codici Ean "));
    setClientTwips(4155, 6015);
    const ui::Controls &c = declare(controlliAggEan());
    m_codarw = c.get<QLineEdit>("codarw");
    QPalette p = m_codarw->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 192));
    m_codarw->setPalette(p);
    m_grid = c.get<ui::GridView>("DBGrid1");
    m_model = new ui::SqlGridModel({{"CodiceEan", 1700}, {"CodiceArticolo", 1200, ui::Cell::Number}}, this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFixedColumnTwips(200);
    carica(0);

    auto *stampaButton = c.get<QPushButton>("Command2");
    stampaButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    on(stampaButton, &QPushButton::clicked, [this] { stampa(); });
    auto *esci = c.get<QPushButton>("Command1");
    esci->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    esci->setShortcut(QKeySequence(Qt::Key_Escape));
    on(esci, &QPushButton::clicked, [this] { close(); });
    // An import may have given the article other barcodes.
    on(&session.links(), &WindowLinks::catalogoCambiato, [this] {
        // Article 0 means nothing has been loaded yet, so there is nothing to read again.
        if (m_codart != 0)
            carica(m_codart);
    });
    centre();
}

// The code is kept in m_codart because the reload after a catalogue change and the name of the PDF
// both need it later.
void aggean::carica(qint32 codart)
{
    m_codart = codart;
    m_codarw->setText(QString::number(codart));
    QString error;
    m_model->run(m_session.dati, catalogo::queryEan(), {codart}, &error);
    m_grid->layColumns();
}

void aggean::stampa()
{
    // Comes before the loop so that rowCount covers all the barcodes, not just the rows loaded so
    // far.
    m_model->fetchAll();
    QStringList codici;
    for (int r = 0; r < m_model->rowCount(); ++r)
        codici << m_model->value(r, QStringLiteral("CodiceEan")).toString();
    // With no system printer the page is a PDF of its own in the data folder, named in a message.
    const QString device = m_session.printers().defaultName();
    // Stays empty on a real printer, and that emptiness later tells the two cases apart; article
    // 1234 asks for a file named from Ean_1234.
    const QString pdf = Printer::isPdfDevice(device)
                            ? pdfoutput::nuovoFile(m_session, QStringLiteral("Ean_%1").arg(m_codart))
                            : QString();
    if (const std::unique_ptr<Printer> printer = m_session.printing().create(device, pdf)) {
        // A failure is told with the printer's own error text; a PDF is handed over only if at
        // least one code went into it.
        if (!catalogo::stampaEan(*printer, codici))
            m_session.messages().inform(QStringLiteral("Stampa dei codici Ean non riuscita: ") +
                                            printer->errorString(),
                                        msg::Icon::Critical);
        else if (!pdf.isEmpty() && !codici.isEmpty())
            pdfoutput::consegna(m_session, pdf, false);
    }
    // Reached on each path, so the window also closes after a failed print or when no printer
    // could be made.
    close();
}
