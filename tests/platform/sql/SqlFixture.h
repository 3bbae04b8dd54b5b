#pragma once

#include "platform/sql/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sqltest {

// The text of an SQL fixture under tests/data/sql/.
inline std::string readFixture(const std::string& name)
{
    const char* root = std::getenv("KOL_TEST_DATA");
    if (!root) throw std::runtime_error("KOL_TEST_DATA is not set");
    QFile file(QDir(QString::fromUtf8(root)).filePath(QStringLiteral("sql/") + QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no fixture " + name);
    return file.readAll().toStdString();
}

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

    std::string buildCatalogue() { return build(readFixture("catalogue.sql"), "catalogue.sqlite"); }

    QTemporaryDir dir;
};

} // namespace sqltest
