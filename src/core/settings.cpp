/*
 * Loads the shop's record from the database into the session's variables and two main window
 * texts, driven by one table whose rows pair a field with a conversion, a rule for Null and a
 * function that stores the result. leggi walks that table to load a record, and negozioNuovo walks
 * the same table to build a new shop's record, so a row added there reaches both. At start-up
 * leggi runs first and leggiSede then adds the delivery site; the fields both report as Null
 * become one warning, worded through didascalia.
 */
#include "core/settings.h"

#include "core/session.h"
#include "core/startup.h"
#include "platform/vb/vb.h"

#include <array>
#include <QHash>

namespace settings {

namespace {

// Stores an already converted value (text, number or truth) into its variable.
using Store = void (*)(Session &, MainWindowState &, const QVariant &);

// One row is one reading of a field into one variable, so a field that feeds several variables has
// several rows. The rows are filled by position: changing the member order means changing the
// whole table.
struct Campo
{
    const char *field;
    Conversion conversion;
    NullRule nullRule;
    QVariant defaultValue; // stored first when nullRule is Default
    // A plain function pointer, so the lambdas in the table can capture nothing and must reach
    // their target through the two references.
    Store store;
};

QString text(const QVariant &v)
{
    return v.toString();
}
// Converted values arrive already rounded by numero, while a row's default arrives as it stands in
// the table; going through double accepts both.
qint16 int16(const QVariant &v)
{
    return vb::cInt(v.toDouble());
}
qint32 int32(const QVariant &v)
{
    return vb::cLng(v.toDouble());
}

// Text is true when it reads "true" or "vero" in any case, or starts with a non-zero number: "
// Vero " and "-1" are true, "0" and "no" are false.
bool truth(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value.toDouble() != 0;
    const QString t = value.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("vero"), Qt::CaseInsensitive) == 0)
        return true;
    return vb::val(t) != 0;
}

// A Null becomes an empty text, 0 or false. From leggi only rows with the Empty rule bring a Null
// here, as the other rules skip it earlier.
QVariant converti(const QVariant &value, Conversion conversion)
{
    switch (conversion) {
    case Conversion::Text:
        return value.isNull() ? QString() : value.toString();
    case Conversion::Number:
    case Conversion::NumberOfText:
        return numero(value, conversion);
    case Conversion::Truth:
        return !value.isNull() && truth(value);
    }
    // Reached only by a value outside the four conversions; the result is then an invalid
    // QVariant.
    return {};
}

// The shop record in the order of reading.
const std::array<Campo, 27> &campi()
{
    using C = Conversion;
    using N = NullRule;
    // The size must equal the number of rows: a larger one would leave an entry with a null store,
    // which leggi would call. Among rows of the same field the first also decides the value
    // negozioNuovo gives it.
    static const std::array<Campo, 27> table{{
        {"listino",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.codice_listino = text(v); }},
        {"riferi",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) {
             s.riferimento_breve = vb::left(text(v), 6);
         }},
        {"riferi",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) {
             // Fixing the text to 11 characters first means positions 8 to 11 exist even for a
             // short riferi. "ABCDEF-1234" gives "1234" here and "ABCDEF" in riferimento_breve;
             // the seventh character goes to neither.
             s.riferimento_sottocodice = vb::mid(vb::fixed(text(v), 11), 8, 4);
         }},
        {"codfat",
         C::Text,
         N::Empty,
         {},
         [](Session &, MainWindowState &m, const QVariant &v) { m.codazw = text(v); }},
        {"dsccliente",
         C::Text,
         N::Empty,
         {},
         [](Session &, MainWindowState &m, const QVariant &v) { m.desazw = text(v); }},
        {"codfat",
         C::Number,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.codice_cedi = int32(v); }},
        {"cedi",
         C::Number,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.tipo_file_ordine = int16(v); }},
        {"iper",
         C::Number,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.modo_ftp = int16(v); }},
        {"dsccliente",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.nome_cliente = text(v); }},
        {"distri",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.distributore = text(v); }},
        {"cc",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.tipo_terminale = text(v); }},
        {"cash",
         C::NumberOfText,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.modo_invio = int16(v); }},
        {"riferi",
         C::Text,
         N::Empty,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.riferimento = text(v); }},
        {"fendof",
         C::Truth,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.gestionale_esterno = v.toBool(); }},
        {"automatico", C::Number, N::Default, 0,
         [](Session &s, MainWindowState &, const QVariant &v) { s.inserimento_automatico = int16(v); }},
        {"percorsofatture",
         C::Text,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.percorso_fatture = text(v); }},
        {"tipofilefatture",
         C::Text,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.tipo_file_fatture = text(v); }},
        {"smtp",
         C::Number,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.porta_smtp = int32(v); }},
        {"bofa", C::NumberOfText, N::Default, 0,
         [](Session &s, MainWindowState &, const QVariant &v) { s.stampa_non_trovati = int16(v); }},
        {"piva",
         C::Text,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.partita_iva = text(v); }},
        {"tiposcarico",
         C::Text,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.tipo_scarico = text(v); }},
        {"applicatabella", C::Number, N::Default, 0,
         [](Session &s, MainWindowState &, const QVariant &v) { s.applica_tabella = int16(v); }},
        {"arro", C::NumberOfText, N::Default, 1,
         [](Session &s, MainWindowState &, const QVariant &v) { s.modo_ricerca = int16(v); }},
        {"soloexe", C::Text, N::Default, QStringLiteral("N"),
         [](Session &s, MainWindowState &, const QVariant &v) { s.formato_ordine = text(v); }},
        {"fileterm",
         C::Text,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.file_terminale = text(v); }},
        {"granr", C::Number, N::Default, 0,
         [](Session &s, MainWindowState &, const QVariant &v) { s.escludi_gran_risparmio = int16(v); }},
        {"ssedi",
         C::Number,
         N::Keep,
         {},
         [](Session &s, MainWindowState &, const QVariant &v) { s.scarico_sedi = int16(v); }},
    }};
    return table;
}

} // namespace

double numero(const QVariant &value, Conversion conversion)
{
    if (value.isNull())
        return 0;
    // Numbers kept as text (codfat "000123") count by their leading number.
    const bool asText = conversion == Conversion::NumberOfText || value.typeId() == QMetaType::QString;
    const double raw = asText ? vb::val(value.toString()) : value.toDouble();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result stays a double;
    // narrowing to 16 or 32 bits is left to the store functions.
    return vb::roundHalfEven(raw);
}

// Each row is handled on its own, so a field with several rows is fetched and converted anew for
// each variable.
QStringList leggi(Session &session, const QSqlRecord &clienti, MainWindowState &state)
{
    QStringList nulli;
    for (const Campo &campo : campi()) {
        if (campo.nullRule == NullRule::Default)
            campo.store(session, state, campo.defaultValue);
        // A field the database lacks reads as Null.
        const int index = clienti.indexOf(QLatin1String(campo.field));
        const QVariant value = index >= 0 ? clienti.value(index) : QVariant();
        // Leaves the variable with the default just stored, or with its earlier value under Keep.
        // Past this line a Null can only belong to an Empty row, which is why nulli needs no
        // further test of the rule.
        if (value.isNull() && campo.nullRule != NullRule::Empty)
            continue;
        if (value.isNull() && !nulli.contains(QLatin1String(campo.field)))
            nulli << QLatin1String(campo.field);
        // For an Empty row this also runs on Null, so a value from an earlier load is overwritten
        // rather than kept.
        campo.store(session, state, converti(value, campo.conversion));
    }
    // The default of 1 covers only a Null arro; a stored 0, or a text with no leading number,
    // still arrives here as 0.
    if (session.modo_ricerca == 0)
        session.modo_ricerca = 1;
    session.tipo_gestione = QStringLiteral("M");
    return nulli;
}

// The captions cover the fields that leggi and leggiSede can report. Another field shows its raw
// name, so a new row with the Empty rule needs a caption here too.
QString didascalia(const QString &field)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("listino"), QStringLiteral("Listino")},
        {QStringLiteral("riferi"), QStringLiteral("Riferimento")},
        {QStringLiteral("codfat"), QStringLiteral("Codice CEDI")},
        {QStringLiteral("dsccliente"), QStringLiteral("Cliente")},
        {QStringLiteral("cedi"), QStringLiteral("Tipo File Ordine")},
        {QStringLiteral("iper"), QStringLiteral("Tipo FTP")},
        {QStringLiteral("distri"), QStringLiteral("Agente")},
        {QStringLiteral("cc"), QStringLiteral("Tipo Terminalino")},
        {QStringLiteral("cash"), QStringLiteral("Invio ordine")},
        {QStringLiteral("dscsede"), QStringLiteral("Descrizione della sede")},
    };
    return captions.value(field, field);
}

// The key 1 is the codcliente by which the start-up and rileggiNomeNegozio look the shop up.
QVariantMap negozioNuovo()
{
    QVariantMap record{{QStringLiteral("codcliente"), 1}};
    for (const Campo &campo : campi()) {
        // A field read twice (codfat as text and as number) keeps the value of its first reading.
        if (record.contains(QLatin1String(campo.field)))
            continue;
        QVariant value = campo.defaultValue;
        // Only rows without a default come here: listino gets an empty text and fendof 0, while
        // arro keeps its 1 and soloexe its "N".
        if (!value.isValid())
            value = campo.conversion == Conversion::Text ? QVariant(QStringLiteral("")) : QVariant(0);
        record.insert(QLatin1String(campo.field), value);
    }
    return record;
}

// A record whose name is Null still overwrites nome_cliente with an empty text; only a missing
// record leaves it alone.
void rileggiNomeNegozio(Session &session)
{
    if (const auto shop =
            session.dati.first(QStringLiteral("SELECT dsccliente FROM clienti WHERE codcliente = ?"), {1}))
        session.nome_cliente = shop->value(0).toString();
}

// A null pointer means the site has no row, which is not reported. With a row, codice_sede is left
// as the caller set it.
QStringList leggiSede(Session &session, const QSqlRecord *sede)
{
    if (sede) {
        const QVariant nome = sede->value(QStringLiteral("dscsede"));
        session.nome_sede = nome.toString();
        session.sede_negozio = session.nome_sede;
        return nome.isNull() ? QStringList{QStringLiteral("dscsede")} : QStringList{};
    }
    session.codice_sede = 0;
    // The blanks fill the full 35-character width of sede_negozio.
    session.nome_sede = QString(35, u' ');
    session.sede_negozio = session.nome_sede;
    return {};
}

} // namespace settings
