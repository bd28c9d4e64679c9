-- Base layout of the main database (dati.db): every table with the keys and indexes that the
-- shop's database comes with. The schema upgrade adds its listed fields on top of this.
--
-- Types: text(n) -> TEXT(n) COLLATE NOCASE (texts compare without case; the width documents the
-- widest text any writer stores, writers cut to their own width); single, number, currency -> REAL;
-- long, int, int16, yes/no -> INTEGER; date -> TEXT "YYYY-MM-DD HH:MM:SS", date zero
-- "1899-12-30 00:00:00".
--
-- Index names are global in SQLite, so an index the program seeks by name ("primary", "keyean")
-- is stored as <table>_<name>; Database::seek and indexColumns resolve it.

CREATE TABLE articolo (
    codart INTEGER PRIMARY KEY,
    desart TEXT(100) COLLATE NOCASE,
    umart TEXT(2) COLLATE NOCASE,
    imbart INTEGER,
    ivart INTEGER,
    przart REAL,
    przori REAL,
    ea1art TEXT(13) COLLATE NOCASE,
    desgru TEXT(20) COLLATE NOCASE,
    dessot TEXT(20) COLLATE NOCASE,
    desfor TEXT(35) COLLATE NOCASE,
    codgru INTEGER,
    tipart TEXT(1) COLLATE NOCASE,
    desa50 TEXT(50) COLLATE NOCASE,
    ffmd TEXT(1) COLLATE NOCASE,
    fattoremd INTEGER,
    tipges TEXT(1) COLLATE NOCASE,
    fl3art TEXT(2) COLLATE NOCASE,
    fl1art REAL,
    przoff REAL,
    tipoff TEXT(1) COLLATE NOCASE,
    numoff INTEGER,
    data1 TEXT,
    data2 TEXT,
    data1I TEXT,
    data2I TEXT,
    stato TEXT COLLATE NOCASE,
    marchio TEXT COLLATE NOCASE,
    codrep INTEGER,
    przpub REAL,
    colli REAL,
    quantiuo REAL,
    fl2art TEXT COLLATE NOCASE,
    umalt TEXT(2) COLLATE NOCASE,
    orauo TEXT,
    flagmod TEXT(1) COLLATE NOCASE
);
-- "primary"
CREATE UNIQUE INDEX articolo_primary ON articolo (codart);
-- the expiry of offers at every start reads only the few articles on offer
CREATE INDEX articolo_offerte ON articolo (data2I) WHERE numoff <> 0;
-- the price list: its first screen by description, by group, the group tree, the "Ord" column
-- and the quantities being ordered, without reading the whole catalogue
CREATE INDEX articolo_desart ON articolo (desart);
CREATE INDEX articolo_gruppo ON articolo (desgru, desart);
CREATE INDEX articolo_albero ON articolo (tipges, desgru, dessot);
CREATE INDEX articolo_ord ON articolo (codart) WHERE quantiuo <> 0;
CREATE INDEX articolo_quantita ON articolo (codart) WHERE colli > 0;
-- the editor's article list opens in its own order (the quantities typed first, then by
-- description) without sorting the catalogue
CREATE INDEX articolo_lista ON articolo (tipges, colli DESC, desart);
-- the barcodes some writer left outside their one stored form (no blanks after them), none but
-- those: every start puts them in it
CREATE INDEX articolo_barcodeDaFormare ON articolo (ea1art) WHERE ea1art <> rtrim(ea1art);

CREATE TABLE clienti (
    codcliente INTEGER PRIMARY KEY,
    dsccliente TEXT(45) COLLATE NOCASE,
    codfis TEXT(35) COLLATE NOCASE,
    piva TEXT(35) COLLATE NOCASE,
    indirizzo TEXT(45) COLLATE NOCASE,
    cap TEXT(5) COLLATE NOCASE,
    citta TEXT(20) COLLATE NOCASE,
    provincia TEXT(2) COLLATE NOCASE,
    nazione TEXT(20) COLLATE NOCASE,
    fax TEXT COLLATE NOCASE,
    codfat TEXT(6) COLLATE NOCASE,
    listino TEXT(2) COLLATE NOCASE,
    distri TEXT COLLATE NOCASE,
    riferi TEXT(80) COLLATE NOCASE,
    codpagamento REAL,
    postad TEXT COLLATE NOCASE,
    telefono1 TEXT(50) COLLATE NOCASE,
    telefono2 TEXT(50) COLLATE NOCASE,
    postam TEXT COLLATE NOCASE,
    server TEXT COLLATE NOCASE,
    -- kept for the layout only: the program keeps the SMTP password in the system keyring
    passm TEXT COLLATE NOCASE,
    smtp INTEGER,
    cc TEXT(10) COLLATE NOCASE,
    fileterm TEXT(255) COLLATE NOCASE,
    bofa REAL,
    cedi REAL,
    arro REAL,
    soloexe TEXT(1) COLLATE NOCASE,
    cash REAL,
    granr INTEGER,
    automatico INTEGER,
    fendof INTEGER,
    super REAL,
    superette REAL,
    iper REAL,
    tiposcarico TEXT(1) COLLATE NOCASE,
    applicatabella TEXT(1) COLLATE NOCASE,
    percorsofatture TEXT(80) COLLATE NOCASE,
    tipofilefatture TEXT(1) COLLATE NOCASE,
    ssedi INTEGER,
    ultimoordine INTEGER,
    -- column positions "0" to "24"
    posiz1 TEXT(2) COLLATE NOCASE,
    posiz2 TEXT(2) COLLATE NOCASE,
    posiz3 TEXT(2) COLLATE NOCASE,
    posiz4 TEXT(2) COLLATE NOCASE,
    posiz5 TEXT(2) COLLATE NOCASE,
    posiz6 TEXT(2) COLLATE NOCASE,
    posiz7 TEXT(2) COLLATE NOCASE,
    posiz8 TEXT(2) COLLATE NOCASE,
    posiz9 TEXT(2) COLLATE NOCASE,
    posiz10 TEXT(2) COLLATE NOCASE,
    posiz11 TEXT(2) COLLATE NOCASE,
    posiz12 TEXT(2) COLLATE NOCASE,
    dec INTEGER
);
-- "primary"
CREATE UNIQUE INDEX clienti_primary ON clienti (codcliente);

CREATE TABLE codean (
    eanare TEXT(13) COLLATE NOCASE,
    codare INTEGER,
    statoe TEXT COLLATE NOCASE,
    flagean TEXT(1) COLLATE NOCASE
);
-- "keyean", "codare"; several rows may carry one barcode, so neither is unique
CREATE INDEX codean_keyean ON codean (eanare);
CREATE INDEX codean_codare ON codean (codare);
-- The program's own: what a look-up of a code inside the barcodes must know of them all (the
-- longest barcode, and those not of digits alone) read without reading every barcode.
CREATE INDEX codean_lunghezza ON codean (length(eanare));
CREATE INDEX codean_nonnumerico ON codean (eanare) WHERE trim(eanare, '0123456789') <> '';
-- the barcodes outside their stored form, as articolo_barcodeDaFormare
CREATE INDEX codean_barcodeDaFormare ON codean (eanare) WHERE eanare <> rtrim(eanare);

CREATE TABLE eanconv (
    codfor INTEGER,
    ean TEXT(13) COLLATE NOCASE,
    fatconv INTEGER,
    fatconv2 INTEGER,
    fatconv3 INTEGER,
    fatconv4 INTEGER,
    azione TEXT(1) COLLATE NOCASE,
    eanalternativo TEXT(13) COLLATE NOCASE,
    eanalternativo2 TEXT(13) COLLATE NOCASE,
    eanalternativo3 TEXT(13) COLLATE NOCASE,
    eanalternativo4 TEXT(13) COLLATE NOCASE,
    azione2 TEXT(1) COLLATE NOCASE,
    azione3 TEXT(1) COLLATE NOCASE,
    azione4 TEXT(1) COLLATE NOCASE,
    desart TEXT(100) COLLATE NOCASE,
    przlis REAL,
    um TEXT(2) COLLATE NOCASE,
    iva TEXT(2) COLLATE NOCASE,
    imb TEXT(3) COLLATE NOCASE,
    codart TEXT(13) COLLATE NOCASE
);
-- one row per supplier and barcode
CREATE UNIQUE INDEX eanconv_chiave ON eanconv (codfor, ean);

CREATE TABLE fatsorv (
    anno INTEGER,
    numero INTEGER,
    dataor TEXT,
    tipo TEXT(1) COLLATE NOCASE
);

CREATE TABLE fornitori (
    codice INTEGER PRIMARY KEY
);

CREATE TABLE gruppi (
    codice INTEGER,
    descrizione TEXT(20) COLLATE NOCASE,
    ricarica REAL
);

-- read back in rowid order, the order the rows were written
CREATE TABLE indice (
    gruppo INTEGER,
    sottogruppo INTEGER,
    descrizione TEXT(35) COLLATE NOCASE,
    descrizioneb TEXT(35) COLLATE NOCASE,
    pagine INTEGER
);

CREATE TABLE listini (
    codlis TEXT(2) COLLATE NOCASE,
    dsclistino TEXT COLLATE NOCASE,
    note TEXT(10) COLLATE NOCASE,
    datafine TEXT(10) COLLATE NOCASE
);
-- "codlis", the table's key
CREATE UNIQUE INDEX listini_codlis ON listini (codlis);

-- (bannoc, bnumer, bns) is not unique: interleaved promotions can repeat it
CREATE TABLE locmo (
    bnumer INTEGER,
    bannoc INTEGER,
    bdator TEXT,
    bns INTEGER,
    articoli TEXT COLLATE NOCASE,
    codafo TEXT(9) COLLATE NOCASE,
    eanrig TEXT(13) COLLATE NOCASE,
    descrizione TEXT(35) COLLATE NOCASE,
    desa100 TEXT(100) COLLATE NOCASE,
    imballo REAL,
    unitam TEXT(2) COLLATE NOCASE,
    iva TEXT(2) COLLATE NOCASE,
    costof REAL,
    przpub REAL,
    przpro REAL,
    marg REAL,
    ric INTEGER,
    taglia TEXT(15) COLLATE NOCASE,
    desgru TEXT(25) COLLATE NOCASE,
    gruppo TEXT(4) COLLATE NOCASE,
    vedosoloquesto TEXT(1) COLLATE NOCASE,
    codrep REAL,
    dsccolore TEXT COLLATE NOCASE,
    desfor TEXT(45) COLLATE NOCASE,
    sel REAL,
    codfor INTEGER,
    quantita INTEGER,
    colli INTEGER,
    sconto INTEGER,
    scopro INTEGER,
    commesso INTEGER,
    bflag1 INTEGER,
    codute INTEGER,
    bflag2 TEXT COLLATE NOCASE,
    tipmov TEXT COLLATE NOCASE,
    prezzo REAL,
    cosmp REAL,
    codpro TEXT COLLATE NOCASE
);
-- a promotion line by its article's code, as the check of a line's product seeks it
CREATE INDEX locmo_articolo ON locmo (CAST(trim(articoli) AS INTEGER));

CREATE TABLE locte (
    anno INTEGER,
    numero INTEGER,
    Data1 TEXT,
    Data2 TEXT,
    dsccliente TEXT(45) COLLATE NOCASE,
    data1I TEXT,
    data2I TEXT,
    codutente INTEGER,
    dataor TEXT,
    cliente INTEGER,
    tipo TEXT(1) COLLATE NOCASE
);

-- iva is the line's VAT percentage here (testa.iva is an amount)
CREATE TABLE movimenti (
    bannoc INTEGER,
    bnumer INTEGER,
    bns INTEGER,
    bdator TEXT,
    articoli INTEGER,
    eanrig TEXT(13) COLLATE NOCASE,
    descrizione TEXT(100) COLLATE NOCASE,
    unitam TEXT(2) COLLATE NOCASE,
    imballo REAL,
    prezzo REAL,
    quantita REAL,
    colli REAL,
    totrig REAL,
    iva INTEGER,
    desgru TEXT(20) COLLATE NOCASE,
    codgru INTEGER,
    dessot TEXT(45) COLLATE NOCASE,
    des50 TEXT(50) COLLATE NOCASE,
    tipoff TEXT(1) COLLATE NOCASE,
    tipart TEXT(1) COLLATE NOCASE,
    desfor TEXT COLLATE NOCASE,
    note TEXT(255) COLLATE NOCASE,
    bflag1 INTEGER,
    bflag2 INTEGER,
    bflag3 INTEGER,
    sel TEXT(1) COLLATE NOCASE,
    -- the line's own identity, given at its creation: no deletion passes it to a later line
    identita INTEGER,
    PRIMARY KEY (bannoc, bnumer, bns)
);
-- the newest unsent line of an article, which the price list's "Ord" column shows for each row
CREATE INDEX movimenti_daInviare ON movimenti (articoli, bannoc, bnumer, bns) WHERE coalesce(bflag3, 0) = 0;
-- the lines a mailed order's copy is still to carry: read and cleared without reading the year's others
CREATE INDEX movimenti_copia ON movimenti (bannoc) WHERE sel = 'X';
-- the lines without an identity, none but those some writer left: every start gives them one
CREATE INDEX movimenti_senzaIdentita ON movimenti (identita) WHERE identita IS NULL OR identita = 0;
-- the lines' barcodes outside their stored form, as articolo_barcodeDaFormare
CREATE INDEX movimenti_barcodeDaFormare ON movimenti (eanrig) WHERE eanrig <> rtrim(eanrig);

CREATE TABLE ordine (
    tipord TEXT(1) COLLATE NOCASE
);

CREATE TABLE promozioni (
    eanarp TEXT(13) COLLATE NOCASE,
    codarp INTEGER,
    colli REAL,
    um TEXT(2) COLLATE NOCASE,
    dalarp TEXT,
    allarp TEXT,
    przarp REAL
);
-- "eanpro"
CREATE INDEX promozioni_eanpro ON promozioni (eanarp);

CREATE TABLE sedi (
    codcliente INTEGER,
    codsede INTEGER,
    dscsede TEXT(45) COLLATE NOCASE,
    indirizzo TEXT(45) COLLATE NOCASE,
    cap TEXT(5) COLLATE NOCASE,
    citta TEXT(20) COLLATE NOCASE,
    provincia TEXT(2) COLLATE NOCASE,
    telefono1 TEXT(16) COLLATE NOCASE,
    telefono2 TEXT(16) COLLATE NOCASE,
    fax TEXT(16) COLLATE NOCASE,
    note TEXT COLLATE NOCASE,
    codpagamento INTEGER,
    ric REAL,
    codfat INTEGER,
    PRIMARY KEY (codcliente, codsede)
);

CREATE TABLE tabsca (
    tcod REAL,
    tdsc TEXT COLLATE NOCASE
);
-- "tcod"
CREATE INDEX tabsca_tcod ON tabsca (tcod);

-- iva is the order's VAT amount here (movimenti.iva is a percentage)
CREATE TABLE testa (
    anno INTEGER,
    numero INTEGER,
    dataor TEXT,
    cliente INTEGER,
    dsccliente TEXT(35) COLLATE NOCASE,
    codsede INTEGER,
    dscsede TEXT(35) COLLATE NOCASE,
    codlis TEXT(2) COLLATE NOCASE,
    fl1ts TEXT(1) COLLATE NOCASE,
    fl2ts TEXT(1) COLLATE NOCASE,
    fl3ts TEXT(1) COLLATE NOCASE,
    sel TEXT(1) COLLATE NOCASE,
    Impon REAL,
    iva REAL,
    totale REAL,
    ordine_tipo TEXT(15) COLLATE NOCASE,
    data1 TEXT(10) COLLATE NOCASE,
    data2 TEXT(10) COLLATE NOCASE,
    -- the order's own identity, given at its creation: no deletion passes it to a later order
    identita INTEGER,
    -- the promotion the order was made from (locte.anno, locte.numero); null: none, or an order
    -- written before the number was kept (its kind alone in ordine_tipo)
    anno_promozione INTEGER,
    numero_promozione INTEGER,
    -- the client a client-layout workbook names (its name and address), apart from the header's
    -- customer and site
    cliente_nome TEXT(45) COLLATE NOCASE,
    cliente_indirizzo TEXT(10) COLLATE NOCASE,
    PRIMARY KEY (anno, numero)
);
-- the orders without an identity, as movimenti_senzaIdentita
CREATE INDEX testa_senzaIdentita ON testa (identita) WHERE identita IS NULL OR identita = 0;

-- The reading files and workbooks imported, by their readings (or rows), with each order they
-- went into: an input whose readings already went into an order is not taken again unasked. A row
-- goes with its order. `impronta` is the kind of input (or, in a row of an older version, the
-- digest of the file's bytes); the keys are those of its readings in order.
CREATE TABLE fogli_importati (
    impronta TEXT NOT NULL,
    anno INTEGER,
    numero INTEGER,
    file TEXT,
    quando TEXT,
    primo INTEGER,    -- the first reading's key
    quante INTEGER,   -- how many readings
    sinistra INTEGER, -- lines left to type again
    intera INTEGER,   -- the key of every reading's key together
    inizio BLOB,      -- the first 64 keys
    nellordine BLOB,  -- one bit a reading: it went into this row's order
    chiavi BLOB,      -- every reading's key, eight bytes each
    tronca INTEGER,   -- the last reading came from a line without its line end (NULL: it may have)
    articoli BLOB,    -- the article of the line each reading went into, four bytes each
    identita BLOB,    -- the identity of the line each reading went into, eight bytes each
    testi BLOB,       -- every reading as its terminal wrote it, compressed
    primotesto TEXT,  -- the first reading as its terminal wrote it
    ultima REAL,      -- the quantity the run took of its last reading
    identita_allora BLOB -- a run that kept neither identities nor articles (an earlier version's):
                         -- the identities of its order's lines at this version's first start
);
CREATE INDEX fogli_importati_primo ON fogli_importati (primo, sinistra);
CREATE INDEX fogli_importati_sinistra ON fogli_importati (sinistra) WHERE sinistra > 0;
CREATE INDEX fogli_importati_ordine ON fogli_importati (anno, numero);
CREATE INDEX fogli_importati_impronta ON fogli_importati (impronta) WHERE primo IS NULL;
CREATE INDEX fogli_importati_primotesto ON fogli_importati (primotesto) WHERE primotesto IS NOT NULL;

-- The order files that reached the distributor's server, by the customer code, year and number
-- their records carry: no later file takes a number one of them had.
CREATE TABLE file_inviati (
    codice INTEGER,
    anno INTEGER,
    numero INTEGER,
    file TEXT
);

-- The quantities typed in the lists and not confirmed, with their articles as they stood, held
-- through a catalogue import until they are given back: a stop in the middle loses none.
CREATE TABLE quantita_sospese (
    codart INTEGER PRIMARY KEY,
    desart TEXT,
    colli REAL,
    prezzo REAL,
    imbart REAL,
    umart TEXT,
    ivart REAL
);

-- The sendings whose orders were marked, by the id of their record of a sending in flight: a record
-- left on disk after its marking is known as done.
CREATE TABLE invii_chiusi (
    id TEXT PRIMARY KEY
);

-- The settlings of what an earlier version wrote that run once, at the first start that can make
-- them, a row each when done: a later start would take this version's own data for the earlier one's.
-- A database this program makes has them done from birth.
CREATE TABLE assestamenti (
    passo TEXT PRIMARY KEY
);
INSERT INTO assestamenti (passo) VALUES ('testate');

CREATE TABLE testaof (
    codutente REAL,
    numfa REAL,
    annofa REAL,
    codfor REAL
);

CREATE TABLE unita (
    codice TEXT(2) COLLATE NOCASE,
    descrizione TEXT(20) COLLATE NOCASE
);
-- "codice"
CREATE INDEX unita_codice ON unita (codice);

CREATE TABLE variatil (
    codart INTEGER,
    desart TEXT(50) COLLATE NOCASE,
    umart TEXT(2) COLLATE NOCASE,
    ea1art TEXT(13) COLLATE NOCASE,
    ea2art TEXT(13) COLLATE NOCASE,
    przart REAL,
    imbart INTEGER,
    ivart INTEGER,
    fl1art TEXT(1) COLLATE NOCASE,
    fl2art TEXT(1) COLLATE NOCASE,
    fl3art TEXT(1) COLLATE NOCASE,
    desfor TEXT(45) COLLATE NOCASE,
    desgru TEXT(35) COLLATE NOCASE,
    dessot TEXT(35) COLLATE NOCASE,
    datval TEXT,
    colli INTEGER,
    tipges TEXT(1) COLLATE NOCASE,
    tipart TEXT(1) COLLATE NOCASE,
    przvec REAL,
    perc REAL,
    sel TEXT(1) COLLATE NOCASE,
    prezpub REAL,
    prezpubv REAL,
    codafo TEXT(16) COLLATE NOCASE,
    offerta TEXT(10) COLLATE NOCASE,
    prezoff REAL,
    coston REAL,
    przlis REAL,
    margc REAL,
    "quantità" REAL,
    ricart REAL,
    rica REAL,
    codfor INTEGER,
    bns INTEGER,
    numero INTEGER
);

CREATE TABLE variazioni (
    codart INTEGER,
    stato TEXT COLLATE NOCASE,
    colli REAL,
    desart TEXT(100) COLLATE NOCASE,
    umart TEXT(2) COLLATE NOCASE,
    imbart INTEGER,
    ivart INTEGER,
    przart REAL,
    przori REAL,
    przvec REAL,
    perc REAL,
    ea1art TEXT(13) COLLATE NOCASE,
    fl3art TEXT(2) COLLATE NOCASE,
    desgru TEXT(20) COLLATE NOCASE,
    dessot TEXT(20) COLLATE NOCASE,
    desfor TEXT(35) COLLATE NOCASE,
    tipges TEXT(1) COLLATE NOCASE,
    tipart TEXT(1) COLLATE NOCASE
);
-- "primary"
CREATE UNIQUE INDEX variazioni_primary ON variazioni (codart);
