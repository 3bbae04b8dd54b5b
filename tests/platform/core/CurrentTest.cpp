/*
 * Checks which object counts as current when several of one type exist. A Thing joins when it is
 * built and leaves when it is destroyed or told to, and currentName() gives the outcome as text.
 * The register is shared by the tests, so a Thing left behind would disturb the next one.
 */
#include "platform/core/Current.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Current;

namespace {

struct Thing {
    explicit Thing(std::string name) : name(std::move(name)) {}
    std::string name;
    // Joins with *this, so a Thing has to stay at one address. Declared last, it is destroyed
    // first and leaves while name is still intact.
    Current<Thing> current{*this};
};

std::string currentName()
{
    const Thing* t = Current<Thing>::get();
    return t ? t->name : "-";
}

} // namespace

TEST(Current, TheNewestThatStillExistsIsCurrentWhateverTheOrderOfDestruction)
{
    // Three things made a, b, c; destroyed in the given order; after each,
    // the name that is current.
    struct Case {
        const char* name;
        std::vector<int> destroy;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"reverse order", {2, 1, 0}, {"b", "a", "-"}},
        {"creation order", {0, 1, 2}, {"c", "c", "-"}},
        {"middle first", {1, 2, 0}, {"c", "a", "-"}},
        {"newest, then oldest", {2, 0, 1}, {"b", "b", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Current<Thing>::get(), nullptr);
        std::vector<std::unique_ptr<Thing>> things;
        for (const char* n : {"a", "b", "c"}) things.push_back(std::make_unique<Thing>(n));
        EXPECT_EQ(currentName(), "c");
        std::vector<std::string> seen;
        for (int i : c.destroy) {
            // Empties the slot without erasing it, so the indexes of the case stay right. In
            // "creation order", losing a and then b leaves c current, and losing c leaves none.
            things[i].reset();
            seen.push_back(currentName());
        }
        EXPECT_EQ(seen, c.after);
    }
}

TEST(Current, LeavingEarlyIsFinalAndLeavingTwiceChangesNothing)
{
    Thing a("a");
    {
        Thing b("b");
        b.current.leave();
        EXPECT_FALSE(b.current.joined());
        EXPECT_EQ(currentName(), "a");
        Thing c("c");
        EXPECT_EQ(currentName(), "c");
        // b gave up its place before c joined; a second leave() must not cost c its own.
        b.current.leave();
        EXPECT_EQ(currentName(), "c");
        a.current.leave();
        EXPECT_EQ(currentName(), "c");
    }
    // b left before and a left meanwhile: nobody is current.
    EXPECT_EQ(Current<Thing>::get(), nullptr);
}

TEST(Current, RequireNamesWhatIsMissing)
{
    try {
        Current<Thing>::require("No thing installed");
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "No thing installed");
    }
    Thing a("a");
    EXPECT_EQ(&Current<Thing>::require("No thing installed"), &a);
}
