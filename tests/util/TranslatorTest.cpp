/*
 * Checks two sources of texts by key: one reads them from a database table, the other from a table
 * in memory. With the first, keys are collected, fetched together by loadCollectedTexts() and then
 * answered from a cache, so getText() before the load knows nothing. The fixture writes a fresh
 * database file for each test and keeps a closed connection that it shares with the translators,
 * so tests can see who opens and closes it. A key without a text is answered with the key itself,
 * or with nullopt when getText() gets true as its second argument.
 */
#include "util/StaticTranslator.h"
#include "util/Translator.h"

#include "platform/sql/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::sql::Connection;
using platform::sql::SqlError;
using util::StaticTranslator;
using util::Translator;

namespace {

// Product texts as the product database holds them: dotted keys, an empty
// and a NULL value, and one key on two rows.
const char* const PRODUCT_SQL = R"sql(
CREATE TABLE translations (`key` TEXT NOT NULL, `value` TEXT);
INSERT INTO translations (`key`, `value`) VALUES
    ('product-matrix.sidebar.areas.name', 'Bereiche'),
    ('sap.A407.100.name', 'Brausethermostate'),
    ('sap.A407.200.name', 'Waschtischarmaturen'),
    ('empty', ''),
    ('null-value', NULL),
    ('twice', 'first'),
    ('twice', 'second');
CREATE TABLE product_texts (`key` TEXT, `value` TEXT);
INSERT INTO product_texts VALUES ('headline', 'Produktsuche');
CREATE TABLE `odd``name` (`key` TEXT, `value` TEXT);
INSERT INTO `odd``name` VALUES ('headline', 'from the odd table');
CREATE TABLE no_value (`key` TEXT);
)sql";

class TranslatorTest : public ::testing::Test {
protected:
    // The writer is local, so its read-write connection is gone before a test opens the file
    // through the shared one.
    void SetUp() override
    {
        file = dir.filePath("products.sqlite").toStdString();
        Connection writer;
        writer.openReadWrite(file);
        writer.execute(PRODUCT_SQL);
    }

    // Does not open the connection or check the table name; both wait until there is something to
    // load.
    Translator make(const std::string& table = Translator::DEFAULT_TABLE) { return Translator(connection, file, table); }

    QTemporaryDir dir;
    std::string file;
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
};

TEST_F(TranslatorTest, LoadsCollectedKeysAndAnswersFromTheCache)
{
    auto t = make();
    t.collectText("sap.A407.100.name");
    t.collectText("product-matrix.sidebar.areas.name");
    t.collectText("sap.A407.100.name"); // twice: bound twice, stored once
    t.collectText("missing");
    t.collectText("twice");
    // Duplicates are counted: the five are four different keys, one of them collected twice.
    EXPECT_EQ(t.collectedCount(), 5u);
    EXPECT_EQ(t.getText("sap.A407.100.name"), "sap.A407.100.name") << "nothing is loaded before the load";

    t.loadCollectedTexts();
    EXPECT_EQ(t.collectedCount(), 0u);
    EXPECT_EQ(t.getText("sap.A407.100.name"), "Brausethermostate");
    EXPECT_EQ(t.getText("product-matrix.sidebar.areas.name"), "Bereiche");
    EXPECT_EQ(t.getText("twice"), "second") << "a later row replaces an earlier one";
    EXPECT_EQ(t.getText("missing"), "missing");
    EXPECT_EQ(t.getText("missing", true), std::nullopt);
    EXPECT_EQ(t.getText("never-collected"), "never-collected");
    EXPECT_EQ(t.getText("never-collected", true), std::nullopt);
}

TEST_F(TranslatorTest, OnlyKeysWithoutATextAreCollectedAgain)
{
    auto t = make();
    for (const char* key : {"sap.A407.200.name", "empty", "null-value", "missing"}) t.collectText(key);
    t.loadCollectedTexts();
    EXPECT_EQ(t.getText("empty"), "empty") << "an empty value counts as none";
    EXPECT_EQ(t.getText("null-value", true), std::nullopt);

    // All four keys were asked for once, but only the first got a text. Empty, NULL and missing
    // values leave nothing in the cache, so those three are queued again.
    for (const char* key : {"sap.A407.200.name", "empty", "null-value", "missing"}) t.collectText(key);
    EXPECT_EQ(t.collectedCount(), 3u) << "the loaded text is not asked for again";
}

TEST_F(TranslatorTest, OpensAClosedConnectionForTheLoadOnly)
{
    auto t = make();
    t.loadCollectedTexts();
    EXPECT_FALSE(connection->isOpen()) << "nothing collected: nothing opened";

    t.collectText("sap.A407.100.name");
    t.loadCollectedTexts();
    EXPECT_FALSE(connection->isOpen()) << "closed again after the load it opened";
    EXPECT_EQ(connection->path(), file);

    connection->openReadOnly(file);
    t.collectText("sap.A407.200.name");
    t.loadCollectedTexts();
    EXPECT_TRUE(connection->isOpen()) << "the owner's open connection stays open";
    EXPECT_EQ(t.getText("sap.A407.200.name"), "Waschtischarmaturen");
}

TEST_F(TranslatorTest, EngineErrorsReachTheCallerAndKeepTheQueue)
{
    struct Case {
        const char* name;
        std::string table;
        std::string dbFile;
    };
    // The first two fail on the SQL against a good file, the third already on opening. All three
    // must leave the same state behind: the queue kept, so the load can be repeated, and the
    // shared connection closed, so the next case starts from there.
    const Case cases[] = {
        {"missing table", "no_such_table", file},
        {"missing column", "no_value", file},
        {"missing file", Translator::DEFAULT_TABLE, dir.filePath("absent.sqlite").toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Translator t(connection, c.dbFile, c.table);
        t.collectText("headline");
        t.collectText("other");
        EXPECT_THROW(t.loadCollectedTexts(), SqlError);
        EXPECT_EQ(t.collectedCount(), 2u);
        EXPECT_FALSE(connection->isOpen()) << "the connection the load opened is closed again";
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("absent.sqlite"))) << "opened read-only, so never created";
}

TEST_F(TranslatorTest, TableNameIsQuotedAndMustBePlain)
{
    auto plain = make("product_texts");
    plain.collectText("headline");
    plain.loadCollectedTexts();
    EXPECT_EQ(plain.getText("headline"), "Produktsuche");

    // The fixture really has a table called odd`name, so its refusal comes from the check of the
    // name and not from a missing table. The others cover a second statement, a space, an empty
    // name and a letter outside ASCII.
    for (const std::string name : {"odd`name", "translations; DROP TABLE translations", "x y", "", "tränslations"}) {
        SCOPED_TRACE(name);
        auto t = make(name);
        t.collectText("headline");
        // EXPECT_THROW would accept any SqlError; the message has to show that the name was
        // refused and not that the engine failed.
        try {
            t.loadCollectedTexts();
            ADD_FAILURE() << "no error";
        } catch (const SqlError& e) {
            EXPECT_NE(std::string(e.what()).find("table name"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(connection->isOpen()) << "refused before anything is opened";
        EXPECT_EQ(t.collectedCount(), 1u);
    }
    // The table is still there.
    connection->openReadOnly(file);
    // Seven is the number of rows the fixture inserts, with "twice" counted as two.
    EXPECT_EQ(connection->query("SELECT count(*) FROM translations").at(0).at(0).integer(), 7);
}

TEST_F(TranslatorTest, LoadsMoreKeysThanOneStatementMayBind)
{
    Connection writer;
    writer.openReadWrite(file);
    const int limit = writer.maxParameters();
    // Puts the number of keys past what one statement can bind, so the load has to be split. With
    // a limit of 1000 there would be 1300 rows and, with the two keys added below, 1302 keys,
    // which need at least two statements.
    const int rows = limit + 300;
    writer.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                   ") INSERT INTO translations (`key`, `value`) SELECT 'k.' || i, 'Text ' || i FROM n;");
    // The rows are complete and the writer is out of the way before the translator opens the same
    // file.
    writer.close();

    auto t = make();
    for (int i = 1; i <= rows; ++i) t.collectText("k." + std::to_string(i));
    t.collectText("sap.A407.100.name");
    t.collectText("k.absent");
    ASSERT_GT(t.collectedCount(), static_cast<std::size_t>(limit));

    t.loadCollectedTexts();
    EXPECT_EQ(t.collectedCount(), 0u);
    EXPECT_FALSE(connection->isOpen());
    // Looks at both ends and at the keys around the limit, where a split that is off by one would
    // lose a key.
    for (int i : {1, 2, limit - 1, limit, limit + 1, rows}) {
        EXPECT_EQ(t.getText("k." + std::to_string(i)), "Text " + std::to_string(i)) << i;
    }
    int loaded = 0;
    // Asks with true, because the plain call would answer a lost key with the key itself and hide
    // the gap. has_value() adds 1 for each text found.
    for (int i = 1; i <= rows; ++i) loaded += t.getText("k." + std::to_string(i), true).has_value();
    EXPECT_EQ(loaded, rows);
    EXPECT_EQ(t.getText("sap.A407.100.name"), "Brausethermostate");
    EXPECT_EQ(t.getText("k.absent", true), std::nullopt);
}

TEST_F(TranslatorTest, DisposeClosesTheConnectionAndDropsTheCache)
{
    auto t = make();
    t.collectText("sap.A407.100.name");
    t.loadCollectedTexts();
    // The load has closed the connection again, so the test opens it itself: dispose() closes even
    // a connection the translator did not open, unlike loadCollectedTexts().
    connection->openReadOnly(file);
    t.dispose();
    EXPECT_FALSE(connection->isOpen()) << "closed whoever opened it";
    EXPECT_EQ(t.getText("sap.A407.100.name"), "sap.A407.100.name");
}

// Unlike Translator, this one has no load step and takes an empty value as a valid text; only a
// key absent from the table is answered with the key.
TEST(StaticTranslator, AnswersFromItsTableOrWithTheKey)
{
    auto table = std::make_shared<StaticTranslator::Table>(
        StaticTranslator::Table{{"headline", "Pakete wählen"}, {"copy", ""}});
    StaticTranslator t(table);
    EXPECT_EQ(t.get("headline"), "Pakete wählen");
    EXPECT_EQ(t.get("copy"), "") << "an empty text is a text";
    EXPECT_EQ(t.get("removal-hint"), "removal-hint");

    (*table)["removal-hint"] = "Der Katalog wird ersetzt.";
    EXPECT_EQ(t.get("removal-hint"), "Der Katalog wird ersetzt.") << "the table is shared, not copied";

    // Without a table there is nothing to look in, and each key comes back as it is.
    StaticTranslator none;
    EXPECT_EQ(none.get("headline"), "headline");
}

} // namespace
