/*
 * Edits the shop's record: the constructor fills the controls from the session, the database and
 * the keyring, and salva checks them and writes them back. The tables at the top pair controls
 * with record fields, and both anagr and rigaDelNegozio walk them, so loading and saving stay in
 * step. Option values live in m_valori, which starts from the session and is then changed by the
 * loaded record and by clicks; cedi lives in the box cediw instead. A save goes in a fixed order:
 * checks, keyring, partners' file, record, session, and last the windows.
 */
#include "shop/cli01.h"

#include "core/session.h"
#include "core/windownames.h"
#include "invoices/filefa.h"
#include "platform/db/database.h"
#include "platform/secrets/keyring.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "sending/shopmail.h"
#include "shop/cli01controls.h"
#include "shop/cli01logic.h"
#include "shop/sedilogic.h"
#include "shop/terminali.h"

#include <array>
#include <cmath>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>

namespace {

// An option group: the field it writes and the value of each option.
struct Opzione
{
    // Only pointers are kept, so the strings must live as long as the static table: literals do,
    // and those from shop::terminali::tipi() have to.
    const char *nome;
    const char *valore;
};
struct Gruppo
{
    // Names the record field and is also the key of the group in m_gruppi and, for all but cedi,
    // of its value in m_valori.
    const char *campo;
    std::vector<Opzione> opzioni;
};

// Built once, on the first call. The cc group comes from shop::terminali::tipi(), so a terminal
// type added there needs a radio button with the same name on the form, because the constructor
// looks up every option.
const std::vector<Gruppo> &gruppi()
{
    static const std::vector<Gruppo> g = [] {
        std::vector<Gruppo> v = {
            {"cash", {{"automa", "0"}, {"outlo", "1"}, {"manu", "2"}, {"FTPord", "3"}, {"FTPage", "4"}}},
            {"cedi", {{"Option1", "1"}, {"Option2", "0"}}},
            {"iper", {{"FtpI", "0"}, {"FtpB", "1"}}},
            {"arro", {{"clis", "2"}, {"libe", "1"}}},
            {"tiposcarico", {{"rarx", "R"}, {"testox", " "}}},
            {"soloexe", {{"SoloPdf", "P"}, {"soloexe", "S"}, {"pdfexe", "N"}}},
            {"tipofilefatture", {{"exec", "E"}, {"vecchio", "V"}, {"nuovo", "N"}}},
        };
        Gruppo cc{"cc", {}};
        for (const shop::terminali::Tipo &t : shop::terminali::tipi())
            cc.opzioni.push_back({t.opzione, t.codice});
        v.push_back(cc);
        return v;
    }();
    return g;
}

// The check boxes and the fields they write (0 or 1).
const struct
{
    // A pair added to this table is loaded by anagr and saved by rigaDelNegozio with no other
    // change.
    const char *nome;
    const char *campo;
} spunte[] = {{"fgranR", "granr"},           {"fendo", "fendof"},          {"stant", "bofa"},
              {"automaticow", "automatico"}, {"tabcon", "applicatabella"}, {"SSedi", "ssedi"}};

// The boxes saved as typed, also when empty.
const struct
{
    const char *nome;
    const char *campo;
} caselle[] = {{"desclw", "dsccliente"}, {"codfiw", "codfis"},  {"pivaw", "piva"},
               {"indirw", "indirizzo"},  {"capw", "cap"},       {"cittaw", "citta"},
               {"provw", "provincia"},   {"naziow", "nazione"}, {"tel1w", "telefono1"},
               {"tel2w", "telefono2"},   {"faxw", "fax"},       {"postadw", "postad"},
               {"serverw", "server"},    {"postamw", "postam"}, {"percorsofatturew", "percorsofatture"},
               {"filetermw", "fileterm"}};

// The boxes saved only with a value: the shop's own code as six digits, when it is a number; the
// others when they are not empty.
QVariant comeCodice(const QString &testo)
{
    // For example "123" becomes "000123". An empty text is not numeric and gives an invalid
    // QVariant, which rigaDelNegozio takes as a sign to leave the field out of the row.
    return vb::isNumeric(testo) ? QVariant(vb::format(vb::val(testo), QStringLiteral("000000"))) : QVariant();
}
QVariant seScritto(const QString &testo)
{
    return testo.isEmpty() ? QVariant() : QVariant(testo);
}
const struct
{
    const char *nome;
    const char *campo;
    // Turns the box's text into the value to store; an invalid QVariant means that the field is
    // not written.
    QVariant (*valore)(const QString &testo);
} facoltative[] = {
    {"codclw", "codfat", &comeCodice}, {"Distriw", "distri", &seScritto}, {"Riferw", "riferi", &seScritto}};

// A box's text as stored: an empty box is an empty text, never Null.
QString testo(const QLineEdit *box)
{
    const QString t = box->text();
    return t.isNull() ? QStringLiteral("") : t;
}

// A field is present when it is neither Null nor an empty text.
bool presente(const QVariant &v)
{
    // A stored 0 counts as present, since its text is "0"; that is how a saved 0 can clear a check
    // box during the load.
    return !v.isNull() && !v.toString().isEmpty();
}

const QString msgNome = QStringLiteral("La descrizione del Cliente non puo essere blanks....");
const QString msgPorta =
    QStringLiteral("ATTENZIONE !!! Il numero della porta SMTP deve essere da 1 a 65535 ....");
const QString msgPortachiavi =
    QStringLiteral("ATTENZIONE !!! La password della posta elettronica richiede il portachiavi del desktop, "
                   "che non è disponibile: la password non è stata conservata. Gli altri dati sono stati "
                   "salvati.");

// The reason that follows names the file.
const QString msgPartner = QStringLiteral("ATTENZIONE !!! I dati dei partner non sono stati salvati ....");
const QString msgCliente = QStringLiteral("ATTENZIONE !!! Occorre prima selezionare un Cliente ....");

} // namespace

// The option handlers are connected before the record is loaded, and this order must stay: anagr
// only lights radio buttons, and it is their toggled signal that carries the choice into m_valori
// or cediw.
cli01::cli01(Session &session, QWidget *parent) : Form(win::cli01, session.messages(), parent), m_s(session)
{
    setWindowTitle(QStringLiteral("Gestione Clienti"));
    setClientTwips(14040, 7740);
    const ui::Controls &c = declare(shop::controlliCli01());

    m_schede = new QTabBar(this);
    m_schede->addTab(QStringLiteral("Terminalino"));
    m_schede->addTab(QStringLiteral("Impostazioni"));
    placeTwips(m_schede, 6120, 60, 7800, 420);
    on(m_schede, &QTabBar::currentChanged, [this](int i) { mostraScheda(i); });

    box("passmw")->setEchoMode(QLineEdit::Password);

    // The window's own values start as the session holds them; options change them, the save writes them.
    Session &s = m_s;
    // These values are what a save writes for a group the record says nothing about and the user
    // leaves alone. The entry for cash starts at "0", not from the session.
    m_valori = {{QStringLiteral("cc"), s.tipo_terminale.text()},
                {QStringLiteral("cash"), QStringLiteral("0")},
                {QStringLiteral("arro"), QString::number(s.modo_ricerca)},
                {QStringLiteral("iper"), QString::number(s.modo_ftp)},
                {QStringLiteral("tiposcarico"), s.tipo_scarico.text()},
                {QStringLiteral("soloexe"), s.formato_ordine},
                {QStringLiteral("tipofilefatture"), s.tipo_file_fatture},
                {QStringLiteral("listino"), s.codice_listino.text()}};

    for (const Gruppo &g : gruppi()) {
        auto *group = new QButtonGroup(this);
        group->setExclusive(false); // the load may leave a group with nothing selected
        m_gruppi.insert(QLatin1String(g.campo), group);
        for (const Opzione &o : g.opzioni) {
            auto *radio = c.get<QRadioButton>(QLatin1String(o.nome));
            // Qt makes sibling radio buttons exclude one another by default, and the last one lit
            // could then not be cleared. With that off here and on the group, the toggled handler
            // alone keeps a single option on.
            radio->setAutoExclusive(false);
            group->addButton(radio);
            const QString campo = QLatin1String(g.campo);
            const QString valore = QString::fromLatin1(o.valore);
            // Only the button going on does any work. Clicking FTPord while outlo is on stores "3"
            // for cash and unchecks outlo, whose own signal arrives with acceso false and returns
            // at once, so the handlers do not chase each other and the new value is not lost.
            on(radio, &QRadioButton::toggled, [this, group, radio, campo, valore](bool acceso) {
                if (!acceso)
                    return;
                for (QAbstractButton *b : group->buttons())
                    if (b != radio)
                        b->setChecked(false);
                // cedi has no entry in m_valori, because rigaDelNegozio reads it from cediw.
                if (campo == QLatin1String("cedi"))
                    box("cediw")->setText(valore);
                else if (campo == QLatin1String("cc"))
                    m_valori.insert(campo, shop::terminali::campo(valore));
                else
                    m_valori.insert(campo, valore);
            });
            // A click on the option that is on keeps it on.
            on(radio, &QRadioButton::clicked, [radio](bool) { radio->setChecked(true); });
        }
    }

    m_listini = c.get<QComboBox>("DBCombo3");
    for (const auto &[codice, descrizione] : shop::cliente::listini(s.dati))
        m_listini->addItem(descrizione, codice);
    // Adding the first item selects it, so the choice is cleared until the record names a price
    // list.
    m_listini->setCurrentIndex(-1);
    // The activated signal comes from the user only; the setCurrentIndex calls here and in anagr
    // do not run scegliListino.
    on(m_listini, &QComboBox::activated, [this](int i) { scegliListino(i); });

    auto *salvaButton = c.get<QPushButton>("Command4");
    salvaButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    salvaButton->setIconSize(QSize(28, 28));
    on(salvaButton, &QPushButton::clicked, [this] { salva(); });
    on(c.get<QPushButton>("Command5"), &QPushButton::clicked, [this] { sedi(); });
    auto *esci = c.get<QPushButton>("Command6");
    esci->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    esci->setIconSize(QSize(28, 28));
    on(esci, &QPushButton::clicked, [this] { m_s.windows().unload(codeName()); });

    // The window works on record 1, and scrivi saves under this same number. Without such a record
    // anagr is skipped and the controls keep their starting state.
    s.codice_cliente = 1;
    if (const auto record = shop::cliente::leggi(s.dati, 1))
        anagr(*record);
    QStringList rifiuti;
    // The partners are numbered from 1 and the arrays of box names from 0, hence the quale - 1.
    for (int quale = 1; quale <= 2; ++quale) {
        const invoices::Partner p = invoices::partner(s, quale);
        box(shop::mittenti[quale - 1])->setText(p.codiceMittente);
        box(shop::partiteIva[quale - 1])->setText(p.partitaIva);
        // Empty boxes would pass for partners never set; a value the file holds wrong is shown to
        // be mended. A file that cannot be read is told once.
        if (!p.rifiuto.isEmpty() && !rifiuti.contains(p.rifiuto)) {
            rifiuti << p.rifiuto;
            s.messages().inform(p.rifiuto, msg::Icon::Exclamation);
        }
    }
    centre();
}

QLineEdit *cli01::box(const char *nome) const
{
    return controls().get<QLineEdit>(QLatin1String(nome));
}

bool cli01::spunta(const char *nome) const
{
    return controls().get<QCheckBox>(QLatin1String(nome))->isChecked();
}

// Changing the tab bar's index emits currentChanged, which calls this again; the comparison ends
// it there. Asked for tab 1 while 0 is current, the second call finds index 1 already set and
// stops.
void cli01::mostraScheda(int tab)
{
    controls().get(QStringLiteral("Tab0"))->setVisible(tab == 0);
    controls().get(QStringLiteral("Tab1"))->setVisible(tab == 1);
    if (m_schede->currentIndex() != tab)
        m_schede->setCurrentIndex(tab);
}

// Changes m_valori only through the toggled handler, so it has no effect when the option is
// already lit. A value that matches no option leaves the group as it was.
void cli01::seleziona(const QString &campo, const QString &valore)
{
    for (const Gruppo &g : gruppi()) {
        if (campo != QLatin1String(g.campo))
            continue;
        for (const Opzione &o : g.opzioni)
            if (valore == QLatin1String(o.valore))
                controls().get<QRadioButton>(QLatin1String(o.nome))->setChecked(true);
    }
}

// Clears the buttons but not the stored value, since the handler ignores a button going off. The
// name must be that of a group in gruppi(): any other gives a null pointer here.
void cli01::nessuna(const QString &campo)
{
    for (QAbstractButton *b : m_gruppi.value(campo)->buttons())
        b->setChecked(false);
}

// Mostly fills in only what the record holds, so a Null or empty field leaves the box, or the
// session's value in m_valori, in place. The password comes last because its keyring key is made
// from the sender and server boxes filled above.
void cli01::anagr(const QSqlRecord &r)
{
    auto v = [&r](const char *campo) { return r.value(QLatin1String(campo)); };
    nessuna(QStringLiteral("cedi"));
    // Unlike the boxes in the loop below, this one is set even from a Null, which empties it.
    box("desclw")->setText(v("dsccliente").toString());
    const auto mostra = [&](const char *nome, const char *campo) {
        if (presente(v(campo)))
            box(nome)->setText(v(campo).toString());
    };
    for (const auto &c : caselle)
        mostra(c.nome, c.campo);
    for (const auto &c : facoltative)
        mostra(c.nome, c.campo);
    if (presente(v("smtp")))
        box("smtpw")->setText(QString::number(v("smtp").toLongLong()));
    for (const auto &s : spunte)
        if (presente(v(s.campo)))
            controls().get<QCheckBox>(QLatin1String(s.nome))->setChecked(vb::val(v(s.campo).toString()) != 0);

    const QVariant fatture = v("tipofilefatture");
    // Null selects "N", while an empty text matches no option and leaves the session's value in
    // force.
    seleziona(QStringLiteral("tipofilefatture"), fatture.isNull() ? QStringLiteral("N") : fatture.toString());
    // The stored letter is kept in m_valori even when it lights no option, so a save writes it
    // back unless the user picks another.
    if (presente(v("tiposcarico"))) {
        m_valori.insert(QStringLiteral("tiposcarico"), vb::fixed(v("tiposcarico").toString(), 1));
        if (m_valori.value(QStringLiteral("tiposcarico")) == QLatin1String("R"))
            seleziona(QStringLiteral("tiposcarico"), QStringLiteral("R"));
    }
    // Anything but 1 lights the option for 2, and the handler then replaces the stored number: a 5
    // goes into m_valori first and ends up as "2".
    if (presente(v("arro"))) {
        const qint16 arro = vb::cInt(vb::val(v("arro").toString()));
        m_valori.insert(QStringLiteral("arro"), QString::number(arro));
        seleziona(QStringLiteral("arro"), arro == 1 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    if (presente(v("cc"))) {
        const auto scelta =
            shop::terminali::riconosci(v("cc").toString(), m_valori.value(QStringLiteral("cc")));
        // A negative index means that no terminal type was recognised, and no button is lit.
        if (scelta.opzione >= 0)
            controls()
                .get<QRadioButton>(QLatin1String(shop::terminali::tipi()[size_t(scelta.opzione)].opzione))
                ->setChecked(true);
        // Must follow setChecked, whose handler stores the option's own code; the code that
        // riconosci returned has the last word.
        m_valori.insert(QStringLiteral("cc"), scelta.codice);
    }
    if (presente(v("soloexe"))) {
        const QString f = v("soloexe").toString();
        seleziona(QStringLiteral("soloexe"),
                  f == QLatin1String("S") || f == QLatin1String("P") ? f : QStringLiteral("N"));
    }
    // Not guarded by presente: a Null reads as 0, so a loaded record always has one of the two
    // options on and cediw filled.
    seleziona(QStringLiteral("cedi"),
              vb::val(v("cedi").toString()) == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    if (presente(v("iper")))
        seleziona(QStringLiteral("iper"),
                  vb::val(v("iper").toString()) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    if (presente(v("cash"))) {
        // Only whole numbers from 0 to 4 have an option: 3 lights FTPord, while 2.5 or 7 lights
        // nothing and the starting "0" remains the value saved.
        const double cash = vb::val(v("cash").toString());
        if (cash >= 0 && cash <= 4 && cash == std::floor(cash))
            seleziona(QStringLiteral("cash"), QString::number(int(cash)));
    }
    if (presente(v("listino"))) {
        // The two-character code is kept for the save even when no price list answers to it; in
        // that case the combo box stays without a choice.
        const QString codice = vb::fixed(v("listino").toString().left(2), 2);
        m_valori.insert(QStringLiteral("listino"), codice);
        if (const auto stored = shop::cliente::listino(m_s.dati, codice))
            m_listini->setCurrentIndex(m_listini->findData(*stored));
    }
    // Only carried through: rigaDelNegozio puts it back into the row unchanged.
    if (!v("codpagamento").isNull())
        m_codpagamento = v("codpagamento");

    // The password is in the keyring; an older record may still hold it in clear.
    m_mittente = box("postamw")->text();
    m_server = box("serverw")->text();
    QString errore;
    const auto password = keyring::read(sending::mailPasswordKey(m_mittente, m_server), &errore);
    if (password) {
        m_password = *password;
    } else if (presente(v("passm"))) {
        m_password = v("passm").toString();
        // Makes the next save write the password to the keyring even if no box was touched,
        // because that save also clears passm in the record.
        m_passwordInChiaro = true;
    }
    box("passmw")->setText(m_password);
}

void cli01::scegliListino(int index)
{
    chiaro();
    QPalette p = m_listini->palette();
    p.setColor(QPalette::Base, focusColour());
    p.setColor(QPalette::Button, focusColour());
    m_listini->setPalette(p);
    // Uses the same two-character form as anagr, so a chosen code and a loaded one are saved
    // alike.
    m_valori.insert(QStringLiteral("listino"), vb::fixed(m_listini->itemData(index).toString().left(2), 2));
}

void cli01::sedi()
{
    if (m_s.codice_cliente == 0) {
        m_s.messages().inform(msgCliente, msg::Icon::Critical);
        return;
    }
    m_s.windows().show(win::sed02);
}

// Nothing is written until every box has passed. rigaDelNegozio fills porta as well as the row, so
// the session later receives the same port number as the record. On false the window stays open
// with the user's entries.
bool cli01::salva()
{
    std::array<invoices::Partner, 2> partner;
    if (!caselleValide(partner))
        return false;
    const bool persa = passwordPersa();
    qint32 porta = 0;
    const QVariantMap row = rigaDelNegozio(porta);
    return scrivi(partner, row, porta, persa);
}

// Stops at the first box that fails, after telling the user why. The partners are filled in along
// the way, so the array is complete only when this returns true.
bool cli01::caselleValide(std::array<invoices::Partner, 2> &partner)
{
    Session &s = m_s;
    if (box("desclw")->text().isEmpty()) {
        s.messages().inform(msgNome, msg::Icon::Critical);
        return false;
    }
    // The shop's code goes into every order file's name: a code that is no number is refused aloud,
    // as the site card refuses it, and nothing is saved.
    if (!box("codclw")->text().trimmed().isEmpty()) {
        if (const QString motivo = shop::sedi::codiceCediNonValido(box("codclw")->text());
            !motivo.isEmpty()) {
            s.messages().inform(motivo, msg::Icon::Critical);
            box("codclw")->setFocus();
            return false;
        }
    }

    // An empty box or 0 is the usual port; anything else must be a port.
    const QString portaTesto = box("smtpw")->text().trimmed();
    // An empty text passes without being parsed. "25a" fails in toInt, "70000" fails the range,
    // and "0" is accepted.
    bool portaOk = portaTesto.isEmpty();
    if (!portaOk) {
        const int n = portaTesto.toInt(&portaOk);
        portaOk = portaOk && n >= 0 && n <= 65535;
    }
    if (!portaOk) {
        s.messages().inform(msgPorta, msg::Icon::Critical);
        mostraScheda(1);
        box("smtpw")->setFocus();
        return false;
    }

    // The trimmed texts checked here are the very ones that scrivi saves.
    for (int quale = 1; quale <= 2; ++quale) {
        partner[size_t(quale - 1)] = {box(shop::mittenti[quale - 1])->text().trimmed(),
                                      box(shop::partiteIva[quale - 1])->text().trimmed()};
        if (const QString errore = invoices::controllaPartner(quale, partner[size_t(quale - 1)]);
            !errore.isEmpty()) {
            s.messages().inform(errore, msg::Icon::Critical);
            mostraScheda(1);
            return false;
        }
    }
    return true;
}

// Returns true only when a password was typed and could not be stored. salva carries that to
// scrivi, which tells the user after the record is saved.
bool cli01::passwordPersa()
{
    // The password goes into the keyring, under the account it belongs to. Without a keyring it is
    // not kept anywhere: the rest of the record is saved all the same, and the user is told.
    const QString mittente = box("postamw")->text();
    const QString server = box("serverw")->text();
    const QString password = box("passmw")->text();
    bool passwordPersa = false;
    // The keyring is touched only when something differs from what anagr loaded. A new sender or
    // server counts even with the same password, since the two make up the key it is stored under.
    if (m_passwordInChiaro || mittente != m_mittente || server != m_server || password != m_password) {
        QString errore;
        const QString chiave = sending::mailPasswordKey(mittente, server);
        const bool ok = password.isEmpty() ? keyring::remove(chiave, &errore)
                                           : sending::storeMailPassword(mittente, server, password, &errore);
        // A failed removal is not reported as a loss: with an empty box there is no password to
        // keep.
        passwordPersa = !ok && !password.isEmpty();
    }
    return passwordPersa;
}

QVariantMap cli01::rigaDelNegozio(qint32 &porta)
{
    QVariantMap row;
    for (const auto &c : caselle)
        row.insert(QLatin1String(c.campo), testo(box(c.nome)));
    // An invalid value leaves the field out of the row altogether, where the boxes above are
    // written even when empty.
    for (const auto &c : facoltative) {
        if (const QVariant valore = c.valore(box(c.nome)->text()); valore.isValid())
            row.insert(QLatin1String(c.campo), valore);
    }
    row.insert(QStringLiteral("cc"), shop::terminali::campo(m_valori.value(QStringLiteral("cc"))));
    row.insert(QStringLiteral("listino"), vb::fixed(m_valori.value(QStringLiteral("listino")), 2));
    row.insert(QStringLiteral("codpagamento"), m_codpagamento);
    // The 0 also appears in the box. caselleValide has already held the number to 65535 at most,
    // so the conversion below cannot overflow.
    if (box("smtpw")->text().isEmpty())
        box("smtpw")->setText(QStringLiteral("0"));
    porta = vb::cLng(vb::val(box("smtpw")->text()));
    row.insert(QStringLiteral("smtp"), porta);
    // A new record with neither "Multi" nor "Sing." chosen is "Sing.".
    row.insert(QStringLiteral("cedi"), vb::val(box("cediw")->text()));
    // m_valori holds texts only: fields stored as numbers pass through vb::val, while those stored
    // as letters go in as they are.
    row.insert(QStringLiteral("arro"), vb::val(m_valori.value(QStringLiteral("arro"))));
    row.insert(QStringLiteral("iper"), vb::val(m_valori.value(QStringLiteral("iper"))));
    row.insert(QStringLiteral("soloexe"), m_valori.value(QStringLiteral("soloexe")));
    row.insert(QStringLiteral("tiposcarico"), vb::fixed(m_valori.value(QStringLiteral("tiposcarico")), 1));
    row.insert(QStringLiteral("tipofilefatture"), m_valori.value(QStringLiteral("tipofilefatture")));
    // These two are written as 0 at each save, whatever the record held before.
    row.insert(QStringLiteral("super"), 0);
    row.insert(QStringLiteral("superette"), 0);
    row.insert(QStringLiteral("cash"), vb::val(m_valori.value(QStringLiteral("cash"))));
    for (const auto &c : spunte) {
        const int valore = spunta(c.nome) ? 1 : 0;
        // This field takes "0" or "1" as text; the other check boxes are stored as numbers.
        if (qstrcmp(c.campo, "applicatabella") == 0)
            row.insert(QLatin1String(c.campo), QString::number(valore));
        else
            row.insert(QLatin1String(c.campo), valore);
    }
    // Clearing the field comes after passwordPersa has tried the keyring, an order that salva
    // keeps.
    row.insert(QStringLiteral("passm"), QVariant()); // kept in the keyring only
    return row;
}

bool cli01::scrivi(const std::array<invoices::Partner, 2> &partner, const QVariantMap &row, qint32 porta,
                   bool passwordPersa)
{
    Session &s = m_s;
    // The partners' file first: when it cannot be written the record stays as it was, and the
    // session and the database never part.
    if (QString causa; !invoices::salvaPartner(s, partner, &causa)) {
        s.messages().inform(msgPartner + QLatin1Char('\n') + causa, msg::Icon::Critical);
        return false;
    }
    // The number is the one the constructor put in the session.
    shop::cliente::scrivi(s.dati, s.codice_cliente, row);
    s.file_terminale = box("filetermw")->text();
    s.porta_smtp = porta;
    // Told only after the record is written, because the message says that the other data were
    // saved.
    if (passwordPersa)
        s.messages().inform(msgPortachiavi, msg::Icon::Exclamation);

    // The main window's load copies the record into the session again. It is made anew while
    // this window still stands, so that the program never has no window (and ends).
    WindowRegistry &windows = s.windows();
    windows.unload(win::Main);
    windows.show(win::Main);
    // Comes last because the window may be gone once unloaded; from here on no member is used.
    windows.unload(codeName());
    return true;
}
