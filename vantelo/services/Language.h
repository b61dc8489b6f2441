#pragma once
#include <string>

#include "vantelo/support/Pickable.h"

namespace vantelo {

// One of the languages the interface runs in. Equal when all three fields are equal.
class Language final : public Pickable {
public:
    Language(std::string key, std::string description, std::string appleSupportArticle)
        : key(std::move(key)), description(std::move(description)), appleSupportArticle(std::move(appleSupportArticle)) {}

    std::string key;                  // the localisation's identifier ("en", "zh-Hans")
    std::string description;          // the language's name in the language itself
    std::string appleSupportArticle;  // the locale segment of the platform vendor's help articles

    const std::string& pickerKey() const override { return key; }
    const std::string& pickerTitle() const override { return description; }

    bool operator==(const Language& other) const {
        return key == other.key && description == other.description &&
               appleSupportArticle == other.appleSupportArticle;
    }
};

}  // namespace vantelo
