#pragma once

#include "platform/core/EventDispatcher.h"

#include <cstddef>
#include <vector>

namespace app {

// The user's memo list of products for this run: product ids in the order
// they were noted, each once. Nothing is stored.
//
// Event "change" (not bubbling, data: std::size_t, the number of noted ids
// after the change), sent only when the list really changed.
class Notepad final : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_CHANGE = "change";

    // Ids are the numeric row ids of the product database; two ids are the
    // same when they are numerically equal. A row id that did not read as a
    // number (NaN) equals nothing, not even itself, so it could be noted
    // again and again and never removed: it is never noted.
    bool hasProduct(double id) const;
    void addProduct(double id);
    void removeProduct(double id);
    std::size_t getProductCount() const { return _products.size(); }
    // Clears the list; "change" with 0 unless it was empty.
    void empty();

    // Drops the list and every listener.
    void dispose() override;

private:
    void changed();

    std::vector<double> _products;
};

} // namespace app
