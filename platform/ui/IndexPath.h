/*
 * Orders index paths by section first, then by item, and hashes them.
 */
#pragma once
#include <compare>
#include <cstddef>
#include <functional>

namespace ui {

// An item in a section of a collection view.
struct IndexPath {
    int item = 0;
    int section = 0;

    auto operator<=>(const IndexPath& other) const {
        if (auto c = section <=> other.section; c != 0) return c;
        return item <=> other.item;
    }
    bool operator==(const IndexPath&) const = default;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
    std::size_t operator()(const ui::IndexPath& p) const noexcept {
        // Section fills the high 32 bits and item the low 32: section 1, item 2 gives 4294967298.
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.item));
    }
};
