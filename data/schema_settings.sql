-- Base layout of the settings database (client.db). Types as in schema.sql.

-- only the row codute = 1 is read; "database" is quoted, it is an SQL keyword
CREATE TABLE "società" (
    codute INTEGER PRIMARY KEY,
    "database" TEXT COLLATE NOCASE
);

-- rebuilt at every start: codice is the position in the system's printer list, from 0
CREATE TABLE stampanti (
    codice INTEGER,
    descrizione TEXT COLLATE NOCASE
);
