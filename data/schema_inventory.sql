-- Base layout of the inventory database (datinv.db). Types as in schema.sql.

CREATE TABLE inventario (
    anno INTEGER,
    mese INTEGER,
    articolo INTEGER,
    ean TEXT(13) COLLATE NOCASE,
    imballo INTEGER,
    prezzo REAL,
    quantita REAL,
    Colli REAL,
    descrizione TEXT(30) COLLATE NOCASE,
    iva INTEGER,
    unitam TEXT(2) COLLATE NOCASE,
    totrig REAL,
    ns INTEGER
);
-- the inventory print reads one month at a time
CREATE INDEX inventario_periodo ON inventario (anno, mese);
