// The product search's own operations on the generated 50,000-product demo
// database, against the sqlite3 command-line program on the same statements
// and parameters (".parameter set", ".timer on", output discarded). Prints
// one row per search: our median time and the program's, in ms.
//
//   bench_product_search [runs] [name filter]
//
// With a name filter only the searches whose name holds it run, and without
// the program's figures: for a profiler.

#include "demo-db/DemoFixtures.h"
#include "demo-db/ProductDatabase.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/core/Value.h"
#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"
#include "platform/sql/SqlValue.h"
#include "screen/component/productsearch/ProductSearchCondition.h"
#include "screen/component/productsearch/ProductSearchMatrix.h"
#include "screen/component/productsearch/ProductSearchResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;
using platform::sql::SqlValue;
using screen::component::productsearch::ProductSearchCondition;
using screen::component::productsearch::ProductSearchMatrix;
using screen::component::productsearch::ProductSearchResult;

// The parameters stand in the order of the question marks in the SQL: params[0] belongs to ?1.
struct Statement {
    std::string sql;
    std::vector<SqlValue> params;
};

// One row of the printed table. The callable is what gets timed; the statements are the SQL given
// to sqlite3 for comparison. An empty list means that there is nothing to compare with.
struct Search {
    std::string name;
    std::function<void()> ours;
    std::vector<Statement> statements;
};

// Sorts its own copy, so the caller's order is kept. Needs at least one value. Seven values give
// the fourth smallest; an even count gives the upper of the two middle ones, so four give the
// third.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes a value as an SQL literal. Quotes inside text are doubled, so O'Neil becomes 'O''Neil';
// numbers stay bare and so keep their type.
std::string literal(const SqlValue& value)
{
    if (value.isText()) {
        std::string out = "'";
        for (char c : value.text()) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    return value.isNull() ? "NULL" : value.toText();
}

// The program's own time for the statements: the sum of its "Run Time: real"
// lines over `repeat` runs of them all, divided by `repeat`. A line counts the
// clock's millisecond ticks during its statement; over many runs that count
// averages out to the statement's time, even below a millisecond.
double programTime(const std::string& database, const std::vector<Statement>& statements, int repeat)
{
    // Only the rows go to /dev/null. The timer's lines must still arrive on standard output, where
    // they are read below.
    std::string script = ".timer on\n.output /dev/null\n";
    for (int r = 0; r < repeat; ++r) {
        for (const auto& s : statements) {
            // Empties the parameter table, so that a statement does not see values left by the one
            // before it.
            script += ".parameter init\n.parameter clear\n";
            for (std::size_t n = 0; n < s.params.size(); ++n) {
                // Two layers of quoting: the value becomes an SQL literal first, then a
                // double-quoted argument for the dot command. The text 400 ends up as "'400'";
                // without the inner quotes sqlite3 would take it as the number 400.
                std::string value = literal(s.params[n]);
                std::string quoted = "\"";
                for (char c : value) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
                script += ".parameter set ?" + std::to_string(n + 1) + " " + quoted + "\"\n";
            }
            script += s.sql + ";\n";
        }
    }
    QProcess process;
    process.start("sqlite3", {"-batch", QString::fromStdString(database)});
    process.write(QByteArray::fromStdString(script));
    // Ends the program's input. Without it sqlite3 would go on waiting for commands, and the
    // unlimited wait below would not return.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Messages from sqlite3 are passed on but do not stop the measurement.
    if (!err.trimmed().isEmpty()) std::fprintf(stderr, "sqlite3: %s\n", err.toUtf8().constData());
    double total = 0;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    // Seconds to milliseconds. With three statements and a repeat of 100 this adds up 300 lines,
    // and the division then gives the time for one pass over the three.
    for (auto it = runTime.globalMatch(out); it.hasNext();) total += it.next().captured(1).toDouble() * 1000;
    return total / repeat;
}

// Plain identifier quoting, used below for column names as well as for the table.
std::string tableSql(const char* table)
{
    return platform::sql::quoteIdentifier(table);
}

// Each token must occur in at least one of six columns, and all tokens must match. Two tokens give
// two bracketed groups and twelve parameters. At least one token is needed, or nothing would
// follow WHERE.
Statement keywordStatement(const std::vector<std::string>& tokens)
{
    Statement s{"SELECT * FROM " + tableSql(demodb::tables::PRODUCTS) + " WHERE ", {}};
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        if (n > 0) s.sql += " AND ";
        s.sql += "(";
        const char* columns[] = {"text_short", "text_web", "text_long", "productline_text", "article", "vvs"};
        for (std::size_t c = 0; c < 6; ++c) {
            if (c > 0) s.sql += " OR ";
            s.sql += tableSql(columns[c]) + " LIKE ? ESCAPE '\\'";
            // The pattern is added once per column, since each question mark is a parameter of its
            // own. escapeLike has to mark with the backslash that the ESCAPE clause names. The
            // token armatur is bound as %armatur%.
            s.params.emplace_back("%" + platform::sql::escapeLike(tokens[n]) + "%");
        }
        s.sql += ")";
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Never less than one run, because the median needs a value. An argument that is not a number
    // counts as 0 and so becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string only = argc > 2 ? argv[2] : "";
    QTemporaryDir dir;
    const std::string database = dir.filePath("products.sqlite").toStdString();
    // The database is generated anew at each start and lies in the temporary directory, which
    // removes it at the end.
    demodb::writeProductDatabase(demodb::DemoFixtures::load(std::string(KOL_DEMO_SOURCE_DIR) + "/products"), {50000, 7}, database);

    auto model = std::make_shared<model::tmpl::ModelTemplateProductSearch>();
    model->parameters = std::make_shared<model::base::ModelParameterCollection>();
    // Hands the model the names of the generated tables as parameters, so that the searches and
    // the hand-written SQL work on the same ones.
    for (const auto& [type, value] : std::vector<std::pair<std::string, std::string>>{
             {"table-products", demodb::tables::PRODUCTS}, {"table-matrix", demodb::tables::MATRIX},
             {"table-translations", demodb::tables::TRANSLATIONS}, {"table-tpi-relation", demodb::tables::TPI_RELATION},
             {"table-spare-parts", demodb::tables::SPARE_PARTS}}) {
        model->parameters->addParam(std::make_shared<model::base::ModelParameter>(type, value));
    }
    model->translations.emplace();

    platform::sql::Connection connection;
    // Used only to read the sector record. The measured operations open connections of their own.
    connection.openReadOnly(database);
    const Value record = Value::parse(connection.query("SELECT `data` FROM `matrix` WHERE `id` = 1").at(0).text("data"));
    const Value options{{"series", {"AQN-WT"}}, {"finish", {"CH"}}};

    // The filter search's statements: its conditions are those of the
    // sector's map with the programme and the chosen items merged in.
    Value map = record["sap"];
    // Added to the sector's own conditions. The availability queries further down take this
    // condition out again.
    map["item_historical"] = {"no"};
    for (const auto& [g, group] : ProductSearchMatrix::children(record).items()) {
        for (const auto& [l, layer] : ProductSearchMatrix::children(group).items()) {
            for (const auto& [key, item] : ProductSearchMatrix::children(layer).items()) {
                if (key == "AQN-WT" || key == "CH") {
                    // Assigns and does not append: where the sector and a chosen item name the
                    // same column, the item's values replace the sector's.
                    for (const auto& [column, values] : item["sap"].items()) map[column] = values;
                }
            }
        }
    }
    const auto where = ProductSearchCondition::build(map);
    const Statement sector{"SELECT `data` FROM `matrix` WHERE `id` = ?", {1}};
    // One search in advance, to learn which lines it finds. The statement for the names needs one
    // placeholder and one key per line: three lines give IN with three question marks and three
    // keys.
    ProductSearchResult probe(model, database);
    const auto lines = probe._searchFilter(1, 1, options);
    Statement names{"SELECT `key`, `value` FROM `translations` WHERE `key` IN (" +
                        platform::sql::placeholders(lines.lines.size()) + ")",
                    {}};
    for (const auto& line : lines.lines) names.params.emplace_back("sap.A407." + line.code + ".name");

    // The availability confirmations: one LIMIT 1 query per related item
    // that is not chosen, over the merged conditions with the item's own.
    Value prepared = record;
    // Both calls change the record in place, so they work on a copy; the untouched record is
    // needed again for the line list's conditions.
    ProductSearchMatrix::reduce(prepared, 1);
    ProductSearchMatrix::relationLists(prepared, 1);
    std::vector<Statement> confirmations;
    {
        // Pointers to the relation lists of the two chosen items. They are dereferenced without a
        // check, so the demo data must hold both relations.
        const auto* a = ProductSearchMatrix::getRelation(prepared, "series", "AQN-WT");
        const auto* b = ProductSearchMatrix::getRelation(prepared, "finish", "CH");
        Value base = prepared["sap"];
        for (const auto& [c, v] : map.items()) base[c] = v;
        // The confirmations ask without the historical condition, although map brought it in.
        base.erase("item_historical");
        for (const auto& key : *a) {
            const std::string k = ProductSearchMatrix::keyText(key);
            // Keeps the keys related to both choices and drops the choices themselves. If the
            // lists were AQN-WT, CH, X, Y and AQN-WT, CH, Y, only Y would remain.
            if (k == "AQN-WT" || k == "CH" || std::find(b->begin(), b->end(), key) == b->end()) continue;
            for (const auto& [g, group] : ProductSearchMatrix::children(prepared).items()) {
                for (const auto& [l, layer] : ProductSearchMatrix::children(group).items()) {
                    const Value& item = platform::member(ProductSearchMatrix::children(layer), k);
                    // A key is looked up in each layer of each group, and most layers need not
                    // hold it; what comes back is then no object and is passed over.
                    if (!item.is_object()) continue;
                    // A fresh copy for each item, so that the columns of one do not leak into the
                    // query of the next.
                    Value m = base;
                    for (const auto& [c, v] : platform::member(item, "sap").items()) m[c] = v;
                    // Conditions that yield no WHERE clause add no query.
                    if (auto w = ProductSearchCondition::build(m)) {
                        // The question is only whether a matching product exists, so the search
                        // may stop at the first row.
                        confirmations.push_back({"SELECT `id` FROM main.`products` WHERE " + w->sql + " LIMIT 1", w->params});
                    }
                }
            }
        }
    }

    const Statement filterRows{"SELECT * FROM `products` WHERE " + where->sql + " ORDER BY `id` ASC", where->params};
    // A lambda called on the spot, so that the statement can be built in steps and still be const.
    // It starts from the sector's own conditions and not from map, so neither the historical
    // condition nor the chosen finish is in it.
    const Statement lineRows = [&] {
        Value m = record["sap"];
        m["A407"] = {"AQN-WT"};
        auto w = ProductSearchCondition::build(m);
        return Statement{"SELECT * FROM `products` WHERE " + w->sql, w->params};
    }();
    // The product search screen keeps one result object for its life: its
    // searches after the first find the sector record read already.
    ProductSearchResult screenResult(model, database);
    // Untimed first search. The "again" entries below use this object and therefore list no sector
    // statement, while the "first" entries make a new object each time.
    screenResult._searchFilter(1, 1, options);

    // Each call makes a new result object, so nothing is carried from one run to the next. The
    // text is kept as a pointer, which is fine for string literals, as they last as long as the
    // program.
    const auto keyword = [&](const char* text) {
        return [&model, &database, text] { ProductSearchResult(model, database)._searchKeyword(text); };
    };
    // Each entry sets an operation beside the SQL written out for it. An article with a colour is
    // split for the comparison: 10000400 becomes article 10000 and colour code 400.
    std::vector<Search> searches{
        {"frequent word \"armatur\"", keyword("armatur"), {keywordStatement({"armatur"})}},
        {"rare word \"brauseauszug\"", keyword("brauseauszug"), {keywordStatement({"brauseauszug"})}},
        {"word of one product \"kupferpatina\"", keyword("kupferpatina"), {keywordStatement({"kupferpatina"})}},
        {"two tokens \"aquano keramik\"", keyword("aquano keramik"), {keywordStatement({"aquano", "keramik"})}},
        {"umlaut \"heißwasser\"", keyword("heißwasser"), {keywordStatement({"heißwasser"})}},
        {"article with colour \"10000400\"", keyword("10000400"),
         {{"SELECT * FROM `products` WHERE `article` = ? AND `color_code` = ? LIMIT 100", {"10000", "400"}}}},
        {"five-digit article \"17919\"", keyword("17919"),
         {{"SELECT * FROM `products` WHERE `article` = ? LIMIT 100", {"17919"}}}},
        {"filter, two options, first",
         [&] { ProductSearchResult(model, database)._searchFilter(1, 1, options); },
         {sector, filterRows, names}},
        {"filter, two options, again",
         [&] { screenResult._searchFilter(1, 1, options); },
         {filterRows, names}},
        {"availability, two layers",
         [&] {
             // The connection is opened inside the callable, so its cost is part of the measured
             // time.
             platform::sql::Connection c;
             c.openReadOnly(database);
             ProductSearchMatrix::available(prepared, options, c, "products");
         },
         confirmations},
        {"line list \"AQN-WT\", first", [&] { ProductSearchResult(model, database)._rangeView(1, 3, nullptr, "AQN-WT"); },
         {sector, lineRows}},
        {"line list \"AQN-WT\", again", [&] { screenResult._rangeView(1, 3, nullptr, "AQN-WT"); }, {lineRows}},
        // Every operation opens its own connection, whose first statement
        // reads the schema, and closes it: the program keeps its one.
        {"connection: open, schema, close",
         [&] {
             platform::sql::Connection c;
             c.openReadOnly(database);
             // LIMIT 0 returns no row, so reading products adds nothing to the figure; preparing
             // the statement is enough to make SQLite load the schema.
             c.query("SELECT 1 FROM `products` LIMIT 0");
         },
         {}},
        {"detail queries \"M4100001\"",
         [&] { ProductSearchResult(model, database)._productDetailView({{"material", "M4100001"}}, false); },
         {{"SELECT `profile_id`, MIN(`Reihenfolge`) AS `rank` FROM `tpi_relation` WHERE `material` = ? GROUP BY "
           "`profile_id` ORDER BY `rank` ASC",
           {"M4100001"}},
          {"SELECT * FROM `spare_parts` WHERE `material` = ? AND `accessory` IN (?, ?) ORDER BY `order` ASC",
           {"M4100001", "L", "Z"}}}},
    };

    std::printf("%-34s %10s %10s %7s\n", "search", "ours ms", "sqlite3 ms", "ratio");
    for (const auto& search : searches) {
        // A plain, case-sensitive substring test on the printed name. The filter "again" selects
        // both repeated searches.
        if (!only.empty() && search.name.find(only) == std::string::npos) continue;
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int n = 0; n < runs; ++n) {
            QElapsedTimer timer;
            timer.start();
            search.ours();
            // Nanoseconds to milliseconds: 2500000 becomes 2.5, which is under the limit of 5
            // below and so gives 100 repeats for sqlite3.
            ours.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Statements of a few milliseconds run many times over, so
            // that the program's whole-millisecond timer can tell them.
            const int repeat = ours.back() < 5 ? 100 : 1;
            // sqlite3 runs once per run of our own operation, so both medians come from the same
            // number of values.
            if (only.empty() && !search.statements.empty())
                theirs.push_back(programTime(database, search.statements, repeat));
        }
        const double a = median(ours);
        const double b = theirs.empty() ? 0.0 : median(theirs);
        // A ratio above 1 means that our operation took longer: 3 ms against 2 ms prints 1.50.
        // Without a figure from sqlite3 the ratio is printed as 0.00, which avoids a division by
        // zero.
        std::printf("%-34s %10.2f %10.2f %7.2f  (%zu statements)\n", search.name.c_str(), a, b, b > 0 ? a / b : 0.0,
                    search.statements.size());
    }
    return 0;
}
