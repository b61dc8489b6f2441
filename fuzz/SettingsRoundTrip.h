#pragma once
// What the settings store does with its file, for the settings fuzz targets: read it as at start
// (the store calls exactly `readPropertyList`), then save what was read and read that again. A
// file that is read must survive a save unchanged, or the next change would lose settings.
// And the other way round: arbitrary values given to the store are saved, or refused, so that
// the next start reads back exactly what the store held.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

namespace vantelo::fuzz {

// Equality in which a real or a date that is not a number equals another such.
inline bool sameValue(const foundation::PropertyValue& a, const foundation::PropertyValue& b) {
    using namespace foundation;
    if (auto* x = a.get<double>(), *y = b.get<double>(); x && y) return *x == *y || (std::isnan(*x) && std::isnan(*y));
    if (auto* x = a.get<Date>(), *y = b.get<Date>(); x && y) {
        return *x == *y || (std::isnan(x->timeIntervalSince1970) && std::isnan(y->timeIntervalSince1970));
    }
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

// A value of any kind, with texts, keys and data of arbitrary bytes and numbers and dates of
// arbitrary bits, nested up to a little beyond what the reader takes.
inline foundation::PropertyValue arbitraryValue(FuzzedDataProvider& input, int depth) {
    using namespace foundation;
    const int containers = depth < 68 ? 2 : 0;
    switch (input.ConsumeIntegralInRange(0, 5 + containers)) {
        case 0: return PropertyValue(input.ConsumeBool());
        case 1: return PropertyValue(input.ConsumeIntegral<std::int64_t>());
        case 2: return PropertyValue(std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>()));
        case 3: return PropertyValue(input.ConsumeRandomLengthString(64));
        case 4: return PropertyValue(Date{std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>())});
        case 5: {
            auto bytes = input.ConsumeRandomLengthString(64);
            return PropertyValue(Data(bytes.begin(), bytes.end()));
        }
        case 6: {
            PropertyArray array(input.ConsumeIntegralInRange(0, 3));
            for (auto& item : array) item = arbitraryValue(input, depth + 1);
            return PropertyValue(std::move(array));
        }
        default: {
            PropertyDictionary dictionary;
            for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n) {
                auto key = input.ConsumeRandomLengthString(16);
                dictionary[key] = arbitraryValue(input, depth + 1);
            }
            return PropertyValue(std::move(dictionary));
        }
    }
}

// Whether `read` is what saving `held` gives: the same, except that a date is saved to the
// microsecond within the storable range, at its nearest limit outside it.
inline bool readsBackAs(const foundation::PropertyValue& read, const foundation::PropertyValue& held) {
    using namespace foundation;
    if (auto* x = read.get<Date>(), *y = held.get<Date>(); x && y) {
        constexpr double earliest = 978307200.0 - 2147483648.0, latest = 978307200.0 + 2147483647.0;
        const double expected = std::isnan(y->timeIntervalSince1970) ? earliest
                                                                      : std::clamp(y->timeIntervalSince1970, earliest, latest);
        return std::fabs(x->timeIntervalSince1970 - expected) <= 1e-6;
    }
    if (auto* x = read.get<PropertyArray>(), *y = held.get<PropertyArray>(); x && y) {
        return x->size() == y->size() && std::equal(x->begin(), x->end(), y->begin(), readsBackAs);
    }
    if (auto* x = read.get<PropertyDictionary>(), *y = held.get<PropertyDictionary>(); x && y) {
        return x->size() == y->size() && std::equal(x->begin(), x->end(), y->begin(), [](auto& a, auto& b) {
                   return a.first == b.first && readsBackAs(a.second, b.second);
               });
    }
    return sameValue(read, held);
}

inline int nesting(const foundation::PropertyValue& value) {
    int deepest = 0;
    if (auto* array = value.get<foundation::PropertyArray>())
        for (auto& item : *array) deepest = std::max(deepest, 1 + nesting(item));
    if (auto* dictionary = value.get<foundation::PropertyDictionary>())
        for (auto& [key, item] : *dictionary) deepest = std::max(deepest, 1 + nesting(item));
    return deepest;
}

// Arbitrary values through the store's writer: each is kept as given or refused, leaving the key
// as it was, and a store made from the file at the next start holds what this one held.
inline void saveArbitraryValues(const std::uint8_t* data, std::size_t size) {
    using namespace foundation;
    // Each refusal is reported on stderr, which would drown libFuzzer's own output.
    static const bool quiet = (std::cerr.setstate(std::ios::badbit), true);
    (void)quiet;
    FuzzedDataProvider input(data, size);
    const auto file = ::fuzz::scratchDirectory() / "settings.plist";
    std::error_code error;
    std::filesystem::remove(file, error);
    PropertyDictionary given;
    PropertyDictionary held;
    {
        UserDefaults store(file);
        for (int entries = 0; entries < 8 && input.remaining_bytes() > 0; ++entries) {
            const auto key = input.ConsumeRandomLengthString(16);
            const auto value = arbitraryValue(input, 1);
            given[key] = value;
            const auto before = store.object(key);
            store.set(key, value);
            const auto after = store.object(key);
            if (isStorable(PropertyValue(PropertyDictionary{{key, value}}))) {
                // Too big for the file is refused as well; fuzzed values are far too small for it.
                if (!after || !sameValue(*after, value)) std::abort();
            } else if (after.has_value() != before.has_value() || (after && !sameValue(*after, *before))) {
                std::abort();
            }
        }
        held = store.dictionaryRepresentation();
    }
    const UserDefaults next(file);
    if (next.loadError() || !readsBackAs(PropertyValue(next.dictionaryRepresentation()), PropertyValue(held))) std::abort();
    // The writer by itself, given texts the store refuses, still writes a file that reads.
    if (nesting(PropertyValue(given)) <= 64 && !readPropertyList(writePropertyListBinary(given))) std::abort();
}

}  // namespace vantelo::fuzz
