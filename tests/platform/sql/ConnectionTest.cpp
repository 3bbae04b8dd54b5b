/*
 * Exercises Connection against real SQLite files that the fixture builds: opening, closing and
 * reopening, error reporting, refused writes, locking and the limits on what one call may run.
 * Queries go either straight through the connection or through a prepared statement, which can be
 * fetched repeatedly and may outlive the connection's open state. Failures arrive as SqlError, and
 * the tests match them by a part of the message, since that text is what callers see.
 */
#include "SqlFixture.h"

#include "platform/sql/Connection.h"

#include <QFile>

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using platform::sql::Connection;
using platform::sql::SqlError;
using ::testing::HasSubstr;

namespace {

class ConnectionTest : public sqltest::DatabaseTest {};

// Runs `fn`, expecting an SqlError whose message contains `text`.
template <class Fn>
void expectSqlError(Fn fn, const std::string& text)
{
    // Only SqlError is caught; another exception type leaves the helper and fails the test there.
    // A missing error is recorded with ADD_FAILURE, which lets the checks after this call still
    // run.
    try {
        fn();
        ADD_FAILURE() << "no SqlError, expected one with \"" << text << "\"";
    } catch (const SqlError& e) {
        EXPECT_THAT(e.what(), HasSubstr(text));
    }
}

TEST_F(ConnectionTest, OpensReadOnlyAndClosesAgain)
{
    Connection db;
    EXPECT_FALSE(db.isOpen());
    const auto path = buildCatalogue();
    db.openReadOnly(path);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.path(), path);
    EXPECT_EQ(db.query("SELECT count(*) FROM products").at(0).at(0).integer(), 8);
    db.close();
    EXPECT_FALSE(db.isOpen());
    db.close(); // twice is harmless
    db.openReadOnly(path);
    EXPECT_EQ(db.query("SELECT count(*) FROM translations").at(0).at(0).integer(), 6);
}

TEST_F(ConnectionTest, EngineErrorsReachTheCallerWithTheirText)
{
    Connection db;
    db.openReadOnly(buildCatalogue());
    try {
        db.query("SELECT * FROM missing_table");
        FAIL() << "no error";
    } catch (const SqlError& e) {
        // The whole text is compared here, not a part of it, so a prefix or suffix added around
        // the engine's message would fail this check.
        EXPECT_STREQ(e.what(), "no such table: missing_table");
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }
    expectSqlError([&] { db.query("SELECT nope FROM products"); }, "no such column: nope");
    expectSqlError([&] { db.query("SELEKT 1"); }, "syntax error");
    // The connection is still usable after an error.
    EXPECT_EQ(db.query("SELECT 1").size(), 1u);
}

TEST_F(ConnectionTest, ReadOnlyConnectionRefusesEveryWrite)
{
    Connection db;
    db.openReadOnly(buildCatalogue());
    // One write goes through query and the other through execute, so both ways into the engine are
    // shown to refuse it.
    expectSqlError([&] { db.query("DELETE FROM products"); }, "readonly database");
    expectSqlError([&] { db.execute("CREATE TABLE t (x)"); }, "readonly database");
    EXPECT_EQ(db.query("SELECT count(*) FROM products").at(0).at(0).integer(), 8);
}

TEST_F(ConnectionTest, FilesThatCannotBeReadFail)
{
    Connection db;
    const std::string missing = dir.filePath("missing.sqlite").toStdString();
    expectSqlError([&] { db.openReadOnly(missing); }, "unable to open database file");
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing))) << "a read-only open must not create the file";

    QFile junk(dir.filePath("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file must have content: SQLite takes an empty file for an empty database and would
    // report no error.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Opening succeeds even for junk, because SQLite reads the file header only when a statement
    // first needs it. The error therefore comes from the query below.
    db.openReadOnly(junk.fileName().toStdString());
    expectSqlError([&] { db.query("SELECT * FROM sqlite_schema"); }, "file is not a database");
}

TEST_F(ConnectionTest, TwoReadOnlyConnectionsReadOneFileAtOnce)
{
    const auto path = buildCatalogue();
    Connection panel, result;
    panel.openReadOnly(path);
    result.openReadOnly(path);
    // A statement of each is in the middle of its rows at the same time.
    auto first = panel.prepare("SELECT id FROM products ORDER BY id");
    auto second = result.prepare("SELECT `key` FROM translations ORDER BY `key`");
    EXPECT_EQ(first.fetch(2).size(), 2u);
    EXPECT_EQ(second.fetch(3).size(), 3u);
    // A fetch starts again from the first row: after two rows were taken, this one returns all 8
    // and not the remaining 6.
    EXPECT_EQ(first.fetch().size(), 8u);
    // Closing one connection must leave the other's statement usable, although both read the same
    // file.
    panel.close();
    EXPECT_EQ(second.fetch().size(), 6u);
}

TEST_F(ConnectionTest, ClosedConnectionAndItsStatementsRefuseToRun)
{
    Connection db;
    expectSqlError([&] { db.prepare("SELECT 1"); }, "not open");
    expectSqlError([&] { db.query("SELECT 1"); }, "not open");
    expectSqlError([&] { db.execute("SELECT 1"); }, "not open");

    db.openReadOnly(buildCatalogue());
    // Prepared while the connection is open, so the errors below come from the later close and not
    // from a failed prepare.
    auto statement = db.prepare("SELECT id FROM products WHERE id = ?");
    db.close();
    // The statement outlives the connection and fails instead of touching it.
    expectSqlError([&] { statement.bind(1, 1); }, "connection is closed");
    expectSqlError([&] { statement.fetch(); }, "connection is closed");
}

TEST_F(ConnectionTest, OpeningAgainReplacesTheOpenFile)
{
    const auto catalogue = buildCatalogue();
    const auto other = build("CREATE TABLE only_here (x); INSERT INTO only_here VALUES (7);", "other.sqlite");
    Connection db;
    db.openReadOnly(catalogue);
    db.openReadOnly(other);
    EXPECT_EQ(db.path(), other);
    EXPECT_EQ(db.query("SELECT x FROM only_here").at(0).at(0).integer(), 7);
    // The products table exists only in the first file, so its absence shows that nothing of that
    // connection is still in use.
    expectSqlError([&] { db.query("SELECT * FROM products"); }, "no such table");
}

TEST_F(ConnectionTest, OneStatementAtATime)
{
    Connection db;
    db.openReadOnly(buildCatalogue());
    // A second statement after the first would be ignored by the engine; it is refused.
    expectSqlError([&] { db.query("SELECT 1; DELETE FROM products"); }, "more than one statement");
    // The text after the first statement is compiled too, so a broken second one reports its own
    // syntax error instead of being counted as an extra statement.
    expectSqlError([&] { db.query("SELECT 1; SELEKT"); }, "syntax error");
    // SQLite itself accepts text holding only blanks and comments and hands back no statement, so
    // this error has to come from the connection.
    expectSqlError([&] { db.query("  -- nothing  "); }, "no statement");
    // Blanks and comments after the statement are fine.
    EXPECT_EQ(db.query("SELECT 1;  -- done\n").size(), 1u);
}

TEST_F(ConnectionTest, FinishedReadsHoldNoLock)
{
    const auto path = buildCatalogue();
    Connection reader, writer;
    reader.openReadOnly(path);
    writer.openReadWrite(path);
    // Stopping after one of eight rows must still end the read, or the writer
    // would find the file locked.
    EXPECT_EQ(reader.query("SELECT * FROM products", {}, 1).size(), 1u);
    // This statement stays alive during the write below, so its destructor cannot be what releases
    // the lock; fetch has to end the read itself once it has its one row.
    auto kept = reader.prepare("SELECT * FROM products");
    EXPECT_EQ(kept.fetch(1).size(), 1u);
    EXPECT_NO_THROW(writer.execute("INSERT INTO products (id) VALUES (99)"));
    // The 8 original rows plus the inserted one, seen by the reader without opening the file
    // again.
    EXPECT_EQ(reader.query("SELECT count(*) FROM products").at(0).at(0).integer(), 9);
}

TEST_F(ConnectionTest, ReportsTheParameterLimit)
{
    Connection db;
    db.openReadOnly(buildCatalogue());
    const int limit = db.maxParameters();
    EXPECT_GE(limit, 999);
    // A numbered parameter one above the limit, such as ?1000 for a limit of 999, is refused
    // already by prepare, before a value is bound.
    expectSqlError([&] { db.prepare("SELECT ?" + std::to_string(limit + 1)); }, "variable number must be between");
}

} // namespace
