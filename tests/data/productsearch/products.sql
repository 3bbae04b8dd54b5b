-- A small product database: two product lines, three sectors (one with a
-- full record, one whose data is not JSON, one without conditions), TPI
-- documents and spare parts.
CREATE TABLE products (
  id INTEGER PRIMARY KEY, A407 TEXT, A426 TEXT, C511 TEXT, diameter INTEGER,
  article TEXT, color_code TEXT, color_name TEXT,
  text_short TEXT, text_web TEXT, text_long TEXT, productline_text TEXT, vvs TEXT,
  item_historical TEXT, material TEXT,
  image_color TEXT, image_grey TEXT, image_linedrawing TEXT, image_dimdrawing TEXT, image_expdrawing TEXT, pq TEXT,
  price_a REAL, price_app TEXT, price_app_suffix TEXT);
CREATE INDEX products_A407 ON products (A407);
CREATE INDEX products_article ON products (article, color_code);

INSERT INTO products VALUES
 (1, 'L1', 'M', 'B', 300, '10001', '100', 'Chrom', 'Bad Mischer', 'Mischer für das Bad', 'Chrom', 'Linie Eins', 'V1', 'no', 'M1', 'img/p1.png', '', '', '', '', '', 99.0, '99 €', 'netto'),
 (2, 'L1', 'M', 'B', 100, '10001', '200', 'Weiß', 'Brause', '', 'weiß', 'Linie Eins', '', 'no', 'M2', '-', 'img/p2-grey.png', '', '', '', '', 80.0, '', ''),
 (3, 'L1', 'V', 'B', 300, '10002', '200', 'Weiß', 'Ventil 500 ml', '', '', '', '', 'no', 'M3', '', '', '', '', '', '', 10.0, '', ''),
 (4, 'L1', 'V', 'B', 120, '10003', '100', 'Chrom', 'Altes Ventil', '', '', '', '', 'yes', 'M4', '', '', 'img/p4-line.png', '', '', '', 12.5, '', ''),
 (5, 'L2', 'T', 'B', 0, '20001', '', '', 'Wanne', '', '', '', '', 'yes', 'M5', '_', '-', '', '', '', '', 0, '', ''),
 (6, 'L2', 'T', 'B', 0, '20002', '500', 'Schwarz', 'Wanne schwarz', '', '', '', '', 'yes', 'M6', 'img/p6.png', '', '', '', '', '', NULL, '', ''),
 (7, 'L2', 'M', 'B', 0, '20003', '100', 'Chrom', 'Spüle', '', '', '', '', 'no', 'M7', '../outside.png', '', 'img/p7-line.png', '', '', '', 5, '', ''),
 (8, 'L1', 'M', 'B', 100, '30001', '', '', 'Wärmeschutz', '', 'ÜBERKOPFBRAUSE Größe XL', '', '', 'no', 'M8', '', '', '', '', '', '', 1, '', ''),
 (9, 'L1', 'M', 'B', 300, '12345', '678', '', 'Armatur 50% Rabatt', 'Bad &amp; Küche', '', '', '', 'no', 'M9', '', '', '', '', '', '', 1, '', ''),
 (10, 'L2', 'M', 'B', 0, '12345', '', '', 'a_b Ventil', '', '', '', '', 'no', 'M10', '', '', '', '', '', '', 1, '', ''),
 (11, 'L2', 'M', 'B', 0, '55555', '', '', 'axb Ventil', '', '50 Liter', '', '', 'no', 'M11', '', '', '', '', '', '', 1, '', ''),
 (12, 'L3', 'M', 'X', 0, '67890', '', '', 'Sonder', '', '', '', 'Q8', 'no', 'M12', '', '', '', '', '', '', 1, '', '');

CREATE TABLE matrix (id INTEGER PRIMARY KEY, ident TEXT, data TEXT);
INSERT INTO matrix VALUES
 (1, 'bath', '{"ident":"bath","type":"sector","sap":{"C511":["B"]},"children":{
   "g1":{"type":"group","ident":"fittings","children":{
     "type":{"type":"layer","ident":"kind","order":2,"children":{
       "mixer":{"name":"Mischer","status":1,"sap":{"A426":["M"]},"relation":{"1":["chrome","white","300","100","ghost"],"2":["chrome"]}},
       "tap":{"name":"Ähnlich","status":2,"sap":{"A426":["T"]},"relation":{"1":[],"2":["chrome",5]}},
       "valve":{"name":"ventil","status":3,"sap":{"A426":["V"]},"relation":{"1":["white","300"]}},
       "odd":{"name":"Zubehör","status":1,"sap":{"bad-col":["x"]}}}},
     "colour":{"type":"layer","ident":"colour","order":1,"children":{
       "chrome":{"name":"Chrom","status":1,"sap":{"color_code":["100"]},"relation":{"1":["mixer","valve","300","odd"],"2":["tap"]}},
       "white":{"name":"weiß","status":3,"sap":{"color_code":["200"]},"relation":{"1":["mixer","valve","100","300"]}},
       "5":{"name":"Schwarz","status":2,"sap":{"color_code":["500"]},"relation":{"2":["tap"]}}}},
     "eco":{"type":"checkbox","ident":"eco","status":2},
     "dia":{"type":"layer","ident":"showerdiameter","children":{
       "300":{"name":"300 mm","status":1,"sap":{"e:diameter":["250<$1<350"]},"relation":{"1":["mixer","chrome","white","valve"]}},
       "100":{"name":"100 mm","status":1,"sap":{"e:diameter":["$1<150"]},"relation":{"1":[]}}}}}},
   "g2":{"type":"group","children":{
     "extra":{"type":"layer","ident":"extra","children":{
       "ghost":{"name":"Geist","status":1,"sap":{"nocolumn":["1"]},"relation":{"1":["mixer","chrome"]}}}}}},
   "g3":{"type":"group","ident":"old","children":{
     "hist":{"type":"layer","ident":"hist","children":{
       "old1":{"name":"Alt","status":2,"sap":{"A426":["T"]},"relation":{"2":[5]}}}}}}}}'),
 (2, 'broken', '{bad'),
 (3, 'plain', '{"ident":"plain","type":"sector","children":{}}');

CREATE TABLE translations (key TEXT, value TEXT);
INSERT INTO translations VALUES
 ('sap.A407.L1.name', 'brausen'),
 ('sap.A426.mixer.name', 'Mischbatterie'),
 ('sap.A407.L3.name', 'Wannen'),
 ('product-matrix.sidebar.areas.name', 'Bereich'),
 ('product-matrix.sidebar.bath.name', 'Bad'),
 ('product-matrix.sidebar.broken.name', 'Kaputt'),
 ('product-matrix.sidebar.product-area.name', 'Programm'),
 ('product-matrix.sidebar.product-area.actual-products.name', 'Aktuell'),
 ('product-matrix.sidebar.product-area.suspended-products.name', 'Historisch'),
 ('product-matrix.sidebar.product-area.all-products.name', 'Alle'),
 ('product-matrix.sidebar.bath.fittings.name', 'Armaturen'),
 ('product-matrix.sidebar.bath.fittings.kind.name', 'Art'),
 ('product-matrix.sidebar.bath.fittings.colour.name', 'Farbe');

CREATE TABLE tpi (material TEXT, profile_id TEXT, Reihenfolge INTEGER);
INSERT INTO tpi VALUES
 ('M1', 'DOC-B', 2), ('M1', 'DOC-A', 1), ('M1', 'DOC-B', 0), ('M1', 'DOC-C', 5), ('M2', 'DOC-X', 1);

CREATE TABLE spare_parts (material TEXT, accessory TEXT, "order" INTEGER, position TEXT, name TEXT,
                          spare_part TEXT, unit TEXT, replaced TEXT);
INSERT INTO spare_parts VALUES
 ('M1', 'L', 3, '1', 'Dichtung', 'S-1', '1', '0'),
 ('M1', 'Z', 1, '2', 'Griff', 'S-2', '1', '-1'),
 ('M1', 'L', 2, '3', 'Kartusche', 'S-3', '1', '0'),
 ('M1', 'Z', 4, '4', 'Rosette', 'S-4', '2', '0'),
 ('M1', 'X', 0, '5', 'Anderes', 'S-5', '1', '0');
