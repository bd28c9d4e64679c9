#include "orders/lists/ord01.h"

#include "core/session.h"
#include "database/catalogue.h"
#include "orders/lists/ord01editor.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>

using namespace orders::veloce;

namespace {

const char *const unitaOpzioni[] = {"CT", "PZ", "FR", "BS", "PD"};

QLineEdit *casella(QWidget *parent, const char *name, int l, int t, int w, int h)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    Form::placeTwips(e, l, t, w, h);
    return e;
}

void etichetta(QWidget *parent, const QString &text, int l, int t, int w, int h)
{
    auto *label = new QLabel(text, parent);
    Form::placeTwips(label, l, t, w, h);
}

} // namespace

Ord01::Ord01(Session &session, Variante variante, QWidget *parent)
    : Form(variante == Variante::Ord01 ? QStringLiteral("Ord01") : QStringLiteral("Ord01b"), parent),
      m_session(session), m_variante(variante)
{
    setWindowTitle(QStringLiteral("Gestione Ordini"));
    setClientTwips(9015, variante == Variante::Ord01 ? 4800 : 3600);

    auto *titolo = new QLabel(QStringLiteral("Inserire Codice Articolo e Quantità"), this);
    placeTwips(titolo, 120, 120, 8700, 375);

    etichetta(this, QStringLiteral("Codice/Ean/Riga"), 120, 600, 2895, 255);
    m_codarw = casella(this, "codarw", 120, 840, 2895, 375);
    m_codarw->setAlignment(Qt::AlignCenter);
    m_codarw->setToolTip(QStringLiteral("Inserire codice articolo o codice Ean"));
    etichetta(this, QStringLiteral("Quantità"), 3120, 600, 1095, 255);
    m_colliw = casella(this, "colliw", 3120, 840, 1095, 375);
    m_colliw->setAlignment(Qt::AlignCenter);
    etichetta(this, QStringLiteral("UM"), 4320, 600, 615, 255);
    m_umw = casella(this, "umw", 4320, 840, 615, 375);
    m_umw->setAlignment(Qt::AlignCenter);
    m_umw->setReadOnly(true);
    m_umw->setToolTip(QStringLiteral("Facendo doppio click si cambia unità di misura "));
    etichetta(this, QStringLiteral("Stato"), 5040, 600, 1455, 255);
    m_dispw = casella(this, "dispw", 5040, 840, 1455, 375);
    m_dispw->setAlignment(Qt::AlignCenter);
    m_descrw = casella(this, "descrw", 120, 1320, 6375, 375);
    m_descrw->setReadOnly(true);
    {
        QPalette p = m_descrw->palette();
        p.setColor(QPalette::Text, Qt::blue);
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        m_descrw->setPalette(p);
    }
    etichetta(this, QStringLiteral("Note"), 120, 1800, 615, 375);
    m_notew = casella(this, "Notew", 720, 1800, 5775, 375);
    m_notew->setToolTip(QStringLiteral("Inserire codice articolo o codice Ean"));
    setTabOrder(m_codarw, m_colliw);

    auto *inserimento = new QGroupBox(QStringLiteral("Inserimento"), this);
    placeTwips(inserimento, 6600, 480, 2295, 1095);
    m_zado = new QRadioButton(QStringLiteral("Codice/Ean"), inserimento);
    m_zado->setObjectName(QStringLiteral("zado"));
    placeTwips(m_zado, 120, 300, 2055, 315);
    auto *sorv = new QRadioButton(QStringLiteral("Nr.Riga"), inserimento);
    sorv->setObjectName(QStringLiteral("Sorv"));
    placeTwips(sorv, 120, 660, 2055, 315);
    connect(m_zado, &QRadioButton::clicked, this, [this] { sceltaModo(Modo::CodiceEan); });
    connect(sorv, &QRadioButton::clicked, this, [this] { sceltaModo(Modo::NrRiga); });

    auto *um = new QGroupBox(QStringLiteral("U.M."), this);
    placeTwips(um, 120, 2280, 4215, 1095);
    const QString captions[] = {QStringLiteral("Cartoni"), QStringLiteral("Pezzzi"), QStringLiteral("Forma"),
                                QStringLiteral("Blister"), QStringLiteral("Pedana")};
    for (int i = 0; i < 5; ++i) {
        auto *o = new QRadioButton(captions[i], um);
        o->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        placeTwips(o, 120 + (i % 3) * 1335, 300 + (i / 3) * 360, 1275, 315);
        connect(o, &QRadioButton::clicked, this, [this, i] { sceltaUnita(i + 1); });
        m_unita << o;
    }
    m_dbcombo2 = new QComboBox(this);
    m_dbcombo2->setObjectName(QStringLiteral("DBCombo2"));
    placeTwips(m_dbcombo2, 4440, 2400, 2055, 315);
    m_dbcombo2->installEventFilter(this);
    connect(m_dbcombo2, &QComboBox::activated, this,
            [this](int i) { m_umw->setText(m_dbcombo2->itemData(i).toString()); });

    auto *command1 = new QPushButton(this);
    command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(command1, 6600, 2280, 2295, 615);
    auto *command2 = new QPushButton(this);
    command2->setObjectName(QStringLiteral("Command2"));
    placeTwips(command2, 6600, 3000, 2295, 615);
    connect(command1, &QPushButton::clicked, this, &Ord01::carica);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    if (variante == Variante::Ord01) {
        command1->setText(QStringLiteral("CONFERMA"));
        command2->setText(QStringLiteral("USCITA"));
        auto *command3 = new QPushButton(QStringLiteral("ELIMINA"), this);
        command3->setObjectName(QStringLiteral("Command3"));
        placeTwips(command3, 6600, 3720, 2295, 615);
        connect(command3, &QPushButton::clicked, this, &Ord01::elimina);

        auto *quantita = new QGroupBox(QStringLiteral("Quantità"), this);
        placeTwips(quantita, 120, 3480, 6375, 1095);
        for (int n = 1; n <= 12; ++n) {
            auto *b = new QPushButton(QString::number(n), quantita);
            b->setObjectName(QStringLiteral("tasto%1").arg(n));
            placeTwips(b, 120 + (n - 1) * 510, 360, 495, 495);
            connect(b, &QPushButton::clicked, this, [this, n] { tasto(n); });
        }
    } else {
        // Pictures only, no captions.
        command1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        command2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    }

    connect(m_codarw, &QLineEdit::returnPressed, this, &Ord01::invioCodice);
    connect(m_colliw, &QLineEdit::returnPressed, this, &Ord01::carica);
    m_colliw->installEventFilter(this);
    m_umw->installEventFilter(this);

    // Loading.
    Session &s = m_session;
    if (inizializzaRiga(s, variante)) {
        apriRiga(s.numero_riga);
    }
    m_zado->setChecked(true);
    m_dispw->setText(QStringLiteral("..."));
    QSqlQuery unita = s.dati.exec(QStringLiteral("SELECT codice, descrizione FROM unita"));
    while (unita.next())
        m_dbcombo2->addItem(unita.value(1).toString(), unita.value(0));
    m_dbcombo2->setCurrentIndex(-1);
    m_colliw->clear();
}

void Ord01::apriRiga(qint32 bns)
{
    Session &s = m_session;
    s.numero_riga = bns;
    const auto line =
        s.dati.first(QStringLiteral("SELECT eanrig, quantita, descrizione, unitam FROM movimenti "
                                    "WHERE bnumer = ? AND bannoc = ? AND bns = ?"),
                     {s.numero_ordine, s.anno_ordine, bns});
    if (!line || m_variante != Variante::Ord01)
        return;
    m_rigaAperta = bns;
    m_codarw->setText(line->value(0).toString());
    m_colliw->setText(line->value(1).toString());
    m_descrw->setText(line->value(2).toString());
    m_umw->setText(line->value(3).toString());
    m_codarw->setFocus();
}

std::optional<qint32> Ord01::rigaDaCambiare() const
{
    // Only the line the editor opened, and only while numero_riga still names it.
    if (m_rigaAperta && *m_rigaAperta == m_session.numero_riga)
        return m_rigaAperta;
    return std::nullopt;
}

void Ord01::sceltaModo(Modo modo)
{
    m_modo = modo;
    m_dispw->setText(modo == Modo::CodiceEan ? QStringLiteral("Codice/Ean") : QStringLiteral("Nr.Riga"));
    m_dispw->repaint();
}

void Ord01::mostraArticolo(const Articolo &a)
{
    m_descrw->setText(a.desart);
    m_umw->setText(a.umart);
    m_colliw->setText(QStringLiteral("1"));
}

void Ord01::invioCodice()
{
    Session &s = m_session;
    const QString testo = m_codarw->text();
    if (testo.isEmpty())
        return;
    Codice codice = classificaInvio(testo, m_modo);
    if (codice.tipo == Codice::Tipo::Barcode) {
        s.ean_corrente = codice.chiave;
        if (!catalogo::articoloDelBarcode(s.dati, codice.chiave)) {
            m_codarw->clear();
            if (m_variante == Variante::Ord01) {
                s.messages().inform(msgArticoloInesistente, msg::Icon::Critical);
                return;
            }
            // Ord01b goes on with code 0.
            m_codarw->setFocus();
            codice = {Codice::Tipo::Articolo, {}, 0};
        }
    }
    const auto a = trovaArticolo(s.dati, codice);
    if (!a) {
        s.messages().inform(msgArticoloInesistente, msg::Icon::Critical);
        return;
    }
    mostraArticolo(*a);
    const bool scrivi =
        m_variante == Variante::Ord01b ? m_modo == Modo::CodiceEan : s.inserimento_automatico == 1;
    if (scrivi) {
        m_codarw->setFocus();
        carica();
    } else {
        m_colliw->setFocus();
    }
}

void Ord01::clickQuantita()
{
    Session &s = m_session;
    const QString testo = m_codarw->text();
    if (testo.isEmpty())
        return;
    bool barcodeMancante = false;
    const auto a = trovaArticolo(s.dati, classificaClick(testo), &barcodeMancante);
    if (!a) {
        s.messages().inform(msgArticoloInesistente, msg::Icon::Critical);
        return;
    }
    mostraArticolo(*a);
}

void Ord01::carica()
{
    Session &s = m_session;
    const Voce voce{m_codarw->text(), m_colliw->text(), m_umw->text(), m_notew->text(), m_modo};
    const Esito esito = orders::veloce::carica(s, voce, m_variante, rigaDaCambiare());
    if (esito.stato == Esito::Stato::ArticoloInesistente)
        m_colliw->clear();
    if (!esito.messaggio.isEmpty())
        s.messages().inform(esito.messaggio, msg::Icon::Critical);
    if (esito.stato != Esito::Stato::Scritto)
        return;
    m_rigaAperta.reset();
    svuota();
    orders::editore::aggiorna(s);
    chiaro();
}

void Ord01::svuota()
{
    for (QLineEdit *e : {m_codarw, m_colliw, m_descrw, m_umw, m_notew})
        e->clear();
    m_dbcombo2->setCurrentIndex(-1);
    for (QRadioButton *o : m_unita) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

void Ord01::sceltaUnita(int n)
{
    if (n < 1 || n > 5)
        return;
    m_umw->setText(QLatin1String(unitaOpzioni[n - 1]));
    carica();
    m_codarw->setFocus();
}

void Ord01::tasto(int n)
{
    m_colliw->setText(QString::number(n));
    m_umw->setText(QStringLiteral("CT"));
    carica();
    m_codarw->setFocus();
}

void Ord01::elimina()
{
    Session &s = m_session;
    // No current line: the boxes keep what is being typed.
    if (s.numero_riga == 0)
        return;
    orders::veloce::elimina(s, rigaDaCambiare());
    m_rigaAperta.reset();
    svuota();
    orders::editore::aggiorna(s);
}

void Ord01::doppioClickUm()
{
    m_umw->setText(m_umw->text() == QLatin1String("CT") ? QStringLiteral("PZ") : QStringLiteral("CT"));
}

bool Ord01::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_colliw && event->type() == QEvent::MouseButtonPress) {
        const bool handled = Form::eventFilter(watched, event);
        clickQuantita();
        return handled;
    }
    if (watched == m_colliw && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_colliw, &QLineEdit::selectAll);
    if (watched == m_umw && event->type() == QEvent::MouseButtonDblClick) {
        doppioClickUm();
        return true;
    }
    if (watched == m_dbcombo2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            carica();
            m_codarw->setFocus();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}
