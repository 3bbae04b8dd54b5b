// LIKE with Unicode folding against the engine's built-in LIKE: one table of
// 50,000 products with German-like names and 240-character descriptions,
// generated the same way every run, searched with "%word%" on the project's
// Connection (its folding LIKE) and on a plain sqlite3 connection to the same
// file (the built-in LIKE, which folds ASCII letters only). Each benchmark is
// one query, so its time is the time per query; compare the medians of a pair.
#include "platform/sql/Connection.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int ROWS = 50000;
constexpr std::size_t DESCRIPTION_CHARACTERS = 240;

const std::vector<std::string> stems = {"Brause", "Wanne", "Waschtisch", "Küchen", "Spültisch", "Bidet", "Dusch",
                                        "Einhebel", "Zweigriff", "Wand", "Aufputz", "Unterputz", "Säulen", "Öko"};
const std::vector<std::string> kinds = {"armatur", "thermostat", "mischer", "brause", "ventil", "garnitur",
                                        "stange", "schlauch", "ablauf", "griff"};
const std::vector<std::string> attributes = {"Größe XL", "Komfort", "Classic", "Süd", "Weiß matt", "chrom",
                                             "DN 15", "für Außen", "mit Überlauf", "Grün"};
const std::vector<std::string> words = {
    "der", "die", "das", "mit", "für", "und", "Wasser", "Temperatur", "Griff", "Oberfläche", "verchromt",
    "Durchfluss", "Strahlregler", "Kartusche", "Keramik", "Anschluss", "Montage", "Größe", "Länge", "Höhe",
    "Außendurchmesser", "Verbrühschutz", "Sparfunktion", "Rückflussverhinderer", "Schallschutz", "Brausethermostat",
    "leicht", "reinigen", "Kalk", "Düsen", "Öffnung", "Gewinde", "Zoll", "Liter", "Minute", "geprüft", "nach",
    "Norm", "Ersatzteil", "Dichtung", "Überwurfmutter", "Spülung", "Küche", "Bad", "Dusche", "Wanne"};

// The first `n` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t n)
{
    // A byte of the form 10xxxxxx continues a character, so only other bytes are counted. The loop
    // stops on the first byte of character n + 1, so the cut never splits one: for "Öko" and n = 1
    // it stops at index 2 and returns the two bytes of "Ö". Shorter text comes back whole.
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return text.substr(0, i);
}

struct Catalogue {
    QTemporaryDir dir;
    std::string path;

    Catalogue()
    {
        path = dir.filePath("catalogue.sqlite").toStdString();
        platform::sql::Connection writer;
        writer.openReadWrite(path);
        // One transaction spans all inserts; without BEGIN each row would be committed by itself,
        // which makes building the file far slower.
        writer.execute("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, description TEXT); BEGIN;");
        auto insert = writer.prepare("INSERT INTO products (id, name, description) VALUES (?, ?, ?)");
        // The fixed seed gives the same numbers in every run, so hits and times of two runs can be
        // compared.
        std::mt19937 random(1234);
        auto pick = [&](const std::vector<std::string>& list) -> const std::string& { return list[random() % list.size()]; };
        for (int id = 1; id <= ROWS; ++id) {
            std::string name = pick(stems) + pick(kinds) + " " + pick(attributes) + " " + std::to_string(10000 + id);
            // The loop below collects at least 480 bytes. No character in the word list takes more
            // than two bytes, so there are at least 240 characters to cut from and each
            // description has exactly that length.
            std::string description;
            while (description.size() < 2 * DESCRIPTION_CHARACTERS) description += pick(words) + " ";
            insert.bindAll({id, name, firstCharacters(description, DESCRIPTION_CHARACTERS)});
            insert.fetch();
        }
        writer.execute("COMMIT;");
    }
};

// Built on the first call and shared by both sides of a pair. It lives until the program exits,
// when QTemporaryDir removes the folder with the database.
const Catalogue& catalogue()
{
    static const Catalogue c;
    return c;
}

// A placeholder can stand for a value but not for a column name, so the column is put into the
// text and the pattern is bound. count(*) answers exactly one row, even with no hits; both
// benchmarks rely on that.
std::string query(const char* column)
{
    return std::string("SELECT count(*) FROM products WHERE ") + column + " LIKE ?";
}

void projectLike(benchmark::State& state, const char* column, const char* pattern)
{
    platform::sql::Connection db;
    db.openReadOnly(catalogue().path);
    // Preparing and binding stay outside the loop, so the time covers running the query and
    // reading its count.
    auto statement = db.prepare(query(column));
    statement.bindAll({pattern});
    std::int64_t hits = 0;
    for (auto _ : state) hits = *statement.fetch().at(0).at(0).integer();
    state.counters["hits"] = static_cast<double>(hits);
}

void builtinLike(benchmark::State& state, const char* column, const char* pattern)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogue().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the catalogue");
    sqlite3_stmt* statement = nullptr;
    const std::string sql = query(column);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the pattern must outlive the
    // statement; the string literals passed below do.
    sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
    std::int64_t hits = 0;
    for (auto _ : state) {
        if (sqlite3_step(statement) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
        // The count is read before the reset, which ends access to the row. Reset keeps the bound
        // pattern, so the next step runs the same search from the start.
        hits = sqlite3_column_int64(statement, 0);
        sqlite3_reset(statement);
    }
    state.counters["hits"] = static_cast<double>(hits);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Pairs side by side: project first, built-in second.
#define LIKE_PAIR(label, column, pattern)                                                                      \
    BENCHMARK_CAPTURE(projectLike, label, column, pattern)->Unit(benchmark::kMillisecond)->Repetitions(5);      \
    BENCHMARK_CAPTURE(builtinLike, label, column, pattern)->Unit(benchmark::kMillisecond)->Repetitions(5)

LIKE_PAIR(name_thermostat, "name", "%thermostat%");
LIKE_PAIR(description_thermostat, "description", "%thermostat%");
// The built-in LIKE finds "Größe" with this pattern too, since the capital G is ASCII and "ö" and
// "ß" are equal already. With one attribute in ten containing it, about 5,000 names match.
LIKE_PAIR(name_groesse, "name", "%größe%");
LIKE_PAIR(description_groesse, "description", "%größe%");

} // namespace

int main(int argc, char** argv)
{
    catalogue(); // built before the first timing
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so a mistyped one is still there and ends
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
