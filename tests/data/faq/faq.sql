-- The FAQ fixture: two top-level categories (one with two subcategories,
-- one without), a category whose "children" is 1 but that has none, one
-- whose "children" is 2, and entries linked to several categories.
CREATE TABLE faq_categories (id INTEGER, id_parent INTEGER, name TEXT, children INTEGER, "order" INTEGER);
CREATE TABLE faq_category_items (id_item INTEGER, id_category INTEGER, "order" INTEGER);
CREATE TABLE faq_items (id INTEGER, question TEXT, answer TEXT);

INSERT INTO faq_categories VALUES
  (1, NULL, 'Armaturen', 1, 2),
  (2, NULL, 'Montage', 0, 1),
  (3, NULL, 'Leer', 1, 3),
  (4, NULL, 'Zwei', 2, 4),
  (10, 1, 'Thermostate', 0, 2),
  (11, 1, 'Einhebel', 0, 1),
  (40, 4, 'Versteckt', 0, 1);

INSERT INTO faq_items VALUES
  (1, '  Wie reinige ich die Armatur?  ', ' Mit Wasser. '),
  (2, 'Was bedeutet 100% Kalkschutz?', 'Nichts_mehr.'),
  (3, 'Wo steht C:\pfad?', 'Im Handbuch.'),
  (4, 'Wie montiere ich das Thermostat?', 'Mit dem Schlüssel.'),
  (5, 'Dichtung am ÜBERWURF', NULL),
  (6, NULL, 'Einhebel tauschen'),
  (7, 'Doppelt verknüpft', 'In zwei Kategorien.'),
  (8, '100 Prozent sicher', 'Kein Zeichen'),
  (9, 'Nichts mehr tun', 'Ruhe');

INSERT INTO faq_category_items VALUES
  (1, 1, 3),
  (4, 10, 1),
  (6, 11, 2),
  (7, 1, 5),
  (7, 10, 4),
  (2, 2, 1),
  (3, 2, 2),
  (9, 40, 1);
