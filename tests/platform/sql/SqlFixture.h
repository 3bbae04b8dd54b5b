#pragma once

#include "platform/sql/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace sqltest {

// A small product database: texts by key, products with German names and
// literal wildcard characters, and a table whose name holds a backquote.
inline const char* const catalogueSql = R"sql(
CREATE TABLE translations (
    `key` TEXT NOT NULL,
    `value` TEXT
);
INSERT INTO translations (`key`, `value`) VALUES
    ('headline', 'Produktsuche'),
    ('sap.A407.100.name', 'Brausethermostate'),
    ('sap.A407.200.name', 'Waschtischarmaturen'),
    ('button.search', 'Suchen'),
    ('empty', ''),
    ('missing-value', NULL);

CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    article TEXT,
    color_code TEXT,
    A407 TEXT,
    text_short TEXT,
    price_a REAL,
    item_historical TEXT
);
INSERT INTO products (id, article, color_code, A407, text_short, price_a, item_historical) VALUES
    (1, '12345', '000', '100', 'MÜLLER Brausethermostat', 199.5, 'no'),
    (2, '12346', '000', '100', 'Brausethermostat Größe XL', 210, 'no'),
    (3, '23456', '100', '200', 'Waschtischarmatur ÖKO 50% Wasser', 99, 'no'),
    (4, '23457', '100', '200', 'Waschtischarmatur Öko 5 Liter', 0, 'yes'),
    (5, '34567', '000', '300', 'Ventil a_b', 12.5, 'no'),
    (6, '34568', '000', '300', 'Ventil axb', NULL, 'no'),
    (7, '5', '000', '300', 'Pfad C:\Temp\Ablage', 1, 'no'),
    (8, '45678', '000', '400', 'Ersatzteil STRAẞE', 3, 'yes');

CREATE TABLE `odd``name` (
    id INTEGER,
    label TEXT
);
INSERT INTO `odd``name` (id, label) VALUES (1, 'backquoted');
)sql";

// A real database file in a temporary folder, built from SQL text and closed
// again, so tests open it the way the app does: read-only.
class DatabaseTest : public ::testing::Test {
protected:
    std::string build(const std::string& sql, const std::string& name = "test.sqlite")
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        platform::sql::Connection writer;
        writer.openReadWrite(path);
        writer.execute(sql);
        writer.close();
        return path;
    }

    std::string buildCatalogue() { return build(catalogueSql, "catalogue.sqlite"); }

    QTemporaryDir dir;
};

} // namespace sqltest
