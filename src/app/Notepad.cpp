/*
 * Keeps an ordered list of distinct numeric ids and reports each real change through one helper; a
 * call that alters nothing returns before an event goes out.
 */
#include "app/Notepad.h"

#include <algorithm>
#include <cmath>

namespace app {

bool Notepad::hasProduct(double id) const
{
    return std::find(_products.begin(), _products.end(), id) != _products.end();
}

void Notepad::addProduct(double id)
{
    if (std::isnan(id) || hasProduct(id)) return;
    _products.push_back(id);
    changed();
}

void Notepad::removeProduct(double id)
{
    auto it = std::find(_products.begin(), _products.end(), id);
    if (it == _products.end()) return;
    _products.erase(it);
    changed();
}

void Notepad::empty()
{
    if (_products.empty()) return;
    _products.clear();
    changed();
}

void Notepad::changed()
{
    dispatchEventWith(EVENT_CHANGE, false, _products.size());
}

void Notepad::dispose()
{
    // Cleared directly instead of through empty(), so disposal sends no "change".
    _products.clear();
    _products.shrink_to_fit();
    EventDispatcher::dispose();
}

} // namespace app
