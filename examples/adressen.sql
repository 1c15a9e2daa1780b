-- Sample German addresses (invented) for the address label examples.
-- Rebuild the database with: sqlite3 adressen.sqlite < adressen.sql
DROP TABLE IF EXISTS adressen;
CREATE TABLE adressen (
    Anrede  TEXT,
    Vorname TEXT,
    Name    TEXT NOT NULL,
    Strasse TEXT,
    PLZ     TEXT,
    Ort     TEXT
);
INSERT INTO adressen VALUES
    ('Herrn', 'Hans', 'Müller', 'Hauptstraße 12', '50667', 'Köln'),
    ('Frau', 'Gisela', 'Schäfer', 'Lindenallee 3', '80331', 'München'),
    ('Herrn', 'Jörg', 'Weiß', 'Am Bärenzwinger 7', '10179', 'Berlin'),
    ('Frau', 'Ute', 'Groß', 'Schloßplatz 1', '70173', 'Stuttgart'),
    ('Firma', NULL, 'Bäckerei Öztürk GmbH', 'Marktstraße 45', '20095', 'Hamburg'),
    ('Frau Dr.', 'Käthe', 'Lübke', 'Rosenweg 9a', '01067', 'Dresden'),
    ('Herrn', 'Björn', 'Jäger', 'Fährstraße 2', '28195', 'Bremen'),
    ('Frau', 'Anna-Lena', 'Krüger', 'Goethestraße 88', '04109', 'Leipzig'),
    ('Herrn', 'Günther', 'Vögele', 'Ulmer Straße 5', '89073', 'Ulm'),
    ('Frau', 'Sophie', 'Strauß', 'Königsallee 21', '40212', 'Düsseldorf'),
    (NULL, 'Max', 'Mustermann', 'Musterweg 1', '12345', 'Musterstadt');
