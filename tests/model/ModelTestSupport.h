#pragma once

#include "model/AppFacts.h"
#include "model/ModelParser.h"
#include "model/base/ThemeScale.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace modeltest {

// The folder of the model's fixture catalogues: below KOL_TEST_DATA when it
// is set, else found from this file's place in the source tree.
inline std::string dataDir()
{
    if (const char* root = std::getenv("KOL_TEST_DATA"); root && *root) return std::string(root) + "/model";
    std::string here = __FILE__; // <source>/tests/model/ModelTestSupport.h
    here = here.substr(0, here.rfind('/'));
    here = here.substr(0, here.rfind('/'));
    return here + "/data/model";
}

template <class T, class F>
std::shared_ptr<T> as(const std::shared_ptr<F>& record)
{
    return std::dynamic_pointer_cast<T>(record);
}

// Sets the facts the reader applies for the length of a test and puts the
// standard ones back afterwards, base directory included.
class ReaderFacts {
public:
    ReaderFacts(const char* version = "1.2.0", std::string family = "android", std::string type = "tablet",
                std::string definition = "sd")
    {
        set(version, family, type, definition);
    }
    ~ReaderFacts()
    {
        model::AppFacts::setCurrent(nullptr);
        model::base::ThemeScale::setCurrent(nullptr);
        model::ModelParser::setBase(std::nullopt);
    }

    static void set(const char* version, std::string family, std::string type, std::string definition)
    {
        model::AppFacts::setCurrent(std::make_shared<model::FixedAppFacts>(application::core::Version(version),
                                                                           std::move(family), std::move(type)));
        const double scale = definition == "hd" ? 2.0 : 1.0;
        model::base::ThemeScale::setCurrent(
            std::make_shared<model::base::FixedThemeScale>(scale, std::move(definition), 1.0));
    }
};

} // namespace modeltest
