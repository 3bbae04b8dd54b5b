/*
 * Supplies the product search tests with a database file, a model that names its tables, and an
 * app object on a fake runtime. The database is made by running an SQL script into a file, so each
 * test can start from fresh data and add its own statements. In the fixture the app comes first,
 * because the database is placed in the app's build folder. The default locale of the process is
 * German while the app object lives.
 */
#pragma once

#include "app/KolApp.h"
#include "application/core/Preferences.h"
#include "application/core/Version.h"
#include "application/device/Device.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/core/Value.h"
#include "platform/file/FilePath.h"
#include "platform/sql/Connection.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace productsearchtest {

// A database file built from an SQL script of the test data (and any extra SQL).
inline std::string buildDatabaseFrom(const QString& relativeScript, const std::string& path,
                                     const std::string& extraSql = {})
{
    QFile script(QString(KOL_TEST_DATA_DIR) + "/" + relativeScript);
    // Stops here when the script cannot be read, before a database file without tables could be
    // made.
    if (!script.open(QIODevice::ReadOnly)) throw std::runtime_error("no fixture script");
    platform::sql::Connection connection;
    connection.openReadWrite(path);
    connection.execute(script.readAll().toStdString());
    // Runs after the script, so the extra statements can change or extend the tables it has
    // created.
    if (!extraSql.empty()) connection.execute(extraSql);
    // Closed before the path is handed out, so the caller can open the file with a connection of
    // its own.
    connection.close();
    return path;
}

// The fixture product database, built from its SQL script into a file.
inline std::string buildDatabase(const std::string& path, const std::string& extraSql = {})
{
    return buildDatabaseFrom("productsearch/products.sql", path, extraSql);
}

using Params = std::vector<std::pair<std::string, std::string>>;

// Pairs of parameter type and value. Tests copy this list and replace single values to get a
// faulty setup.
inline Params standardTables()
{
    return {{"database", "products.sqlite"},  {"table-products", "products"},   {"table-matrix", "matrix"},
            {"table-translations", "translations"}, {"table-tpi-relation", "tpi"}, {"table-spare-parts", "spare_parts"}};
}

inline std::shared_ptr<model::tmpl::ModelTemplateProductSearch> productSearchModel(const Params& params)
{
    auto model = std::make_shared<model::tmpl::ModelTemplateProductSearch>();
    model->parameters = std::make_shared<model::base::ModelParameterCollection>();
    for (const auto& [type, value] : params) {
        // An empty value becomes a parameter without a value, not one holding an empty text.
        // Passing "" for "table-matrix" thus stands for a table that is not configured.
        model->parameters->addParam(std::make_shared<model::base::ModelParameter>(
            type, value.empty() ? model::base::ModelParameter::Value{} : model::base::ModelParameter::Value{value}));
    }
    return model;
}

// The app object over a runtime's storage, German as the locale of names.
struct TestApp {
    // Declared first because the device and the preferences are built from it. Members are
    // destroyed in reverse order, so it also outlives them.
    platform::Value runConfig{{"device", {{"family", "desktop"}, {"type", "tablet"}}}};
    std::unique_ptr<application::device::Device> device;
    std::unique_ptr<application::core::Preferences> preferences;
    std::shared_ptr<app::KolApp> kol;
    // A default-constructed QLocale takes the current default. Members are initialised before the
    // constructor's body runs, so this holds the locale from before the switch to German.
    QLocale savedLocale;

    explicit TestApp(testsupport::FakeRuntime& runtime)
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        device = std::make_unique<application::device::Device>(runConfig, runtime);
        preferences = std::make_unique<application::core::Preferences>(runConfig, *device);
        kol = std::make_shared<app::KolApp>(*device, *preferences, application::core::Version("1.0.0"));
    }
    ~TestApp()
    {
        // Disposed and released by hand, while the device and preferences it was built on still
        // exist.
        if (kol) kol->dispose();
        kol.reset();
        QLocale::setDefault(savedLocale);
    }
};

// The app object over the fake runtime's storage, the fixture database in
// its build folder, German as the locale of names.
class ProductSearchFixture : public ::testing::Test {
protected:
    testsupport::FakeRuntime runtime;
    std::unique_ptr<TestApp> app;
    std::shared_ptr<app::KolApp> kol;
    std::string databaseFile;

    void SetUp() override
    {
        app = std::make_unique<TestApp>(runtime);
        kol = app->kol;
        // The build folder is known only through the app object, so this must follow its creation.
        databaseFile = buildDatabase(platform::file::resolve(kol->directoryBuild(), "products.sqlite"));
    }

    void TearDown() override
    {
        // The fixture gives up its own share first. Otherwise the app object would still be held
        // here after the device and preferences are gone.
        kol.reset();
        app.reset();
    }

    std::string buildUrl(const std::string& relative) const
    {
        return platform::file::toUrl(platform::file::resolve(kol->directoryBuild(), relative));
    }

    // The fixture's sector record, parsed.
    platform::Value sectorRecord(int id = 1) const
    {
        // Opens a read-only connection for each call and closes over nothing shared. An id without
        // a row makes at(0) throw, which fails the test.
        platform::sql::Connection connection;
        connection.openReadOnly(databaseFile);
        auto rows = connection.query("SELECT data FROM matrix WHERE id = ?", {id});
        return platform::Value::parse(rows.at(0).text("data"));
    }
};

} // namespace productsearchtest
