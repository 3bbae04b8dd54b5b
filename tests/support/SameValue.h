#pragma once

#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace testsupport {

// Whether two values are alike down to the kind of every number and the
// order of every object's members; names the first place they differ. Walks
// without recursion, so deeply nested values compare too.
inline ::testing::AssertionResult sameValue(const platform::Value& a, const platform::Value& b)
{
    std::vector<std::tuple<const platform::Value*, const platform::Value*, std::string>> todo{{&a, &b, "$"}};
    while (!todo.empty()) {
        auto [x, y, at] = std::move(todo.back());
        todo.pop_back();
        if (x->type() != y->type())
            return ::testing::AssertionFailure() << at << ": " << x->type_name() << " against " << y->type_name();
        if (x->is_object() || x->is_array()) {
            if (x->size() != y->size())
                return ::testing::AssertionFailure() << at << ": " << x->size() << " against " << y->size() << " members";
            auto i = x->begin();
            auto j = y->begin();
            for (std::size_t n = 0; i != x->end(); ++i, ++j, ++n) {
                std::string here = at.size() > 200 ? at : at + "[" + (x->is_object() ? i.key() : std::to_string(n)) + "]";
                if (x->is_object() && i.key() != j.key()) return ::testing::AssertionFailure() << here << ": key " << j.key();
                todo.emplace_back(&*i, &*j, std::move(here));
            }
        } else if (x->dump() != y->dump()) {
            // Text compares -0.0 apart from 0.0 and keeps reals exact.
            return ::testing::AssertionFailure() << at << ": " << x->dump() << " against " << y->dump();
        }
    }
    return ::testing::AssertionSuccess();
}

// The library's own DOM parse, which parseJson must match.
inline std::optional<platform::Value> referenceParse(std::string_view text)
{
    platform::Value v = platform::Value::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

} // namespace testsupport
