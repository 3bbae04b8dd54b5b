/*
 * Checks that a Notepad keeps numeric ids without duplicates and sends its new count only when the
 * list really changed. ChangeLog subscribes to the change event and collects the counts, so a test
 * compares the whole sequence of events. Not-a-number ids and dispose are covered as edge cases.
 */
#include "app/Notepad.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

using app::Notepad;

namespace {

// Records the data of every "change".
struct ChangeLog {
    explicit ChangeLog(Notepad& notepad)
    {
        // The display list's standard change event, which the count bubble hears.
        notepad.addEventListener("change", listener);
    }
    std::vector<std::size_t> counts;
    // Member initializers run before the constructor body, so the listener exists when it is
    // registered. It captures this, so the log must stay in place while the notepad can send
    // events.
    platform::Listener listener = platform::makeListener([this](platform::Event& e) {
        EXPECT_FALSE(e.bubbles());
        const auto* count = e.dataAs<std::size_t>();
        ASSERT_NE(count, nullptr) << "the count travels as std::size_t";
        counts.push_back(*count);
    });
};

TEST(Notepad, ChangeCarriesTheNewCountOnlyWhenTheListChanged)
{
    auto notepad = std::make_shared<Notepad>();
    ChangeLog log(*notepad);

    notepad->addProduct(11);
    notepad->addProduct(12);
    notepad->addProduct(11.0); // the same id, numerically
    notepad->addProduct(13);
    notepad->removeProduct(99); // not noted
    notepad->removeProduct(12);
    // 11, 12 and 13 give 1, 2 and 3, and removing 12 gives 2. The repeated 11 and the unknown 99
    // add no entry.
    EXPECT_EQ(log.counts, (std::vector<std::size_t>{1, 2, 3, 2}));
    EXPECT_EQ(notepad->getProductCount(), 2u);
    EXPECT_TRUE(notepad->hasProduct(11));
    EXPECT_FALSE(notepad->hasProduct(12));

    notepad->empty();
    notepad->empty();
    EXPECT_EQ(log.counts.back(), 0u);
    EXPECT_EQ(log.counts.size(), 5u) << "emptying an empty notepad sends nothing";
    EXPECT_FALSE(notepad->hasProduct(11));
}

TEST(Notepad, AnIdThatIsNotANumberIsNeverNoted)
{
    auto notepad = std::make_shared<Notepad>();
    ChangeLog log(*notepad);
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal even to itself, so a plain equality search would never find it again to
    // reject or remove it.
    notepad->addProduct(notANumber);
    notepad->addProduct(notANumber);
    notepad->removeProduct(notANumber);
    EXPECT_TRUE(log.counts.empty());
    EXPECT_EQ(notepad->getProductCount(), 0u);
    EXPECT_FALSE(notepad->hasProduct(notANumber));
}

TEST(Notepad, DisposeDropsTheListAndTheListeners)
{
    auto notepad = std::make_shared<Notepad>();
    ChangeLog log(*notepad);
    notepad->addProduct(1);
    notepad->dispose();
    EXPECT_EQ(notepad->getProductCount(), 0u);
    EXPECT_FALSE(notepad->hasEventListener(Notepad::EVENT_CHANGE));
}

} // namespace
