#pragma once
// What the settings store does with its file, for the settings fuzz targets: read it as at start
// (the store calls exactly `readPropertyList`), then save what was read and read that again. A
// file that is read must survive a save unchanged, or the next change would lose settings.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace vantelo::fuzz {

// Equality in which a real that is not a number equals another such real.
inline bool sameValue(const foundation::PropertyValue& a, const foundation::PropertyValue& b) {
    using namespace foundation;
    if (auto* x = a.get<double>(), *y = b.get<double>(); x && y) return *x == *y || (std::isnan(*x) && std::isnan(*y));
    if (auto* x = a.get<PropertyArray>(), *y = b.get<PropertyArray>(); x && y) {
        if (x->size() != y->size()) return false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!sameValue((*x)[i], (*y)[i])) return false;
        return true;
    }
    if (auto* x = a.get<PropertyDictionary>(), *y = b.get<PropertyDictionary>(); x && y) {
        if (x->size() != y->size()) return false;
        for (auto& [key, value] : *x) {
            auto other = y->find(key);
            if (other == y->end() || !sameValue(value, other->second)) return false;
        }
        return true;
    }
    return a == b;
}

inline void readAndSaveSettings(const std::string& bytes) {
    auto settings = foundation::readPropertyList(bytes);
    if (!settings) return;
    auto again = foundation::readPropertyList(foundation::writePropertyListBinary(*settings));
    if (!again || !sameValue(foundation::PropertyValue(*settings), foundation::PropertyValue(*again))) std::abort();
    (void)foundation::writePropertyListXml(*settings);
}

}  // namespace vantelo::fuzz
