/*
 * Checks the per-language JSON text tables under the resources folder against English and against
 * the code. Every catalogue language must have exactly English's keys, with non-empty texts that
 * take the same number of format arguments, counted by `placeholders`. The bundle's localizations
 * must equal the sorted catalogue keys. Every literal key the sources pass to localized( must be
 * in the English table.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/Languages.h"

namespace vantelo {
namespace {

namespace fs = std::filesystem;

// Returns key to text for one language; a file that cannot be read or is not an object records a
// failure and gives an empty map, and a non-string value is reported and skipped.
std::map<std::string, std::string> readTable(const std::string& language) {
    auto text = foundation::readFile(foundation::resourcesDirectory() / "l10n" / (language + ".json"));
    if (!text) {
        ADD_FAILURE() << language << ".json cannot be read";
        return {};
    }
    // With exceptions off, bad JSON yields a discarded value instead of throwing, and the
    // is_object check below rejects it.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        ADD_FAILURE() << language << ".json is not a JSON object";
        return {};
    }
    std::map<std::string, std::string> table;
    for (auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            ADD_FAILURE() << language << ": \"" << key << "\" is not a text";
            continue;
        }
        table[key] = value.get<std::string>();
    }
    return table;
}

// The arguments a format text consumes: "%@" and "%d" take the next one, "%2$@" the second,
// "%%" none. Gives the count and whether every placeholder was well formed.
struct Placeholders {
    std::size_t arguments = 0;
    bool wellFormed = true;
};

// Sequential and positional forms are counted apart and the larger count wins: "%@ and %@" gives 2
// sequential, "%2$@ before %1$@" gives position 2. Scanning stops at the first malformed
// placeholder, leaving a partial count.
Placeholders placeholders(const std::string& text) {
    Placeholders result;
    std::size_t sequential = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // A lone '%' at the end has no conversion, so the text is malformed.
        if (i + 1 >= text.size()) {
            result.wellFormed = false;
            break;
        }
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t position = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            position = position * 10 + static_cast<std::size_t>(text[j++] - '0');
        // Digits must be followed by '$' and then '@' or 'd'; "%1@" fails here because the '$' is
        // missing.
        if (j > i + 1) {
            if (j + 1 >= text.size() || text[j] != '$' || (text[j + 1] != '@' && text[j + 1] != 'd')) {
                result.wellFormed = false;
                break;
            }
            result.arguments = std::max(result.arguments, position);
            i = j + 1;
        } else if (text[j] == '@' || text[j] == 'd') {
            ++sequential;
            i = j;
        } else {
            result.wellFormed = false;
            break;
        }
    }
    result.arguments = std::max(result.arguments, sequential);
    return result;
}

class LocalisationTablesTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
};

TEST_F(LocalisationTablesTest, PlaceholderCountingUnderstandsEveryForm) {
    struct Case {
        std::string text;
        std::size_t arguments;
        bool wellFormed;
    };
    const std::vector<Case> cases{
        {"no placeholder", 0, true}, {"%@ and %@", 2, true}, {"%2$@ before %1$@", 2, true},
        {"100%% sure", 0, true},     {"%d lux", 1, true},    {"broken %", 0, false},
        {"%s", 0, false},            {"%1@", 0, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto found = placeholders(c.text);
        EXPECT_EQ(found.wellFormed, c.wellFormed);
        if (c.wellFormed) {
            EXPECT_EQ(found.arguments, c.arguments);
        }
    }
}

TEST_F(LocalisationTablesTest, EveryLanguageHasExactlyEnglishsKeysWithMatchingPlaceholders) {
    auto english = readTable("en");
    // An empty English table would make every comparison below pass without checking anything.
    ASSERT_FALSE(english.empty());
    // English is itself in the catalogue, so its table is also checked for empty texts and
    // well-formed placeholders.
    for (auto& language : Languages::all()) {
        SCOPED_TRACE(language.key);
        auto table = readTable(language.key);
        for (auto& [key, text] : english) {
            if (!table.count(key)) ADD_FAILURE() << "missing " << key;
        }
        for (auto& [key, text] : table) {
            SCOPED_TRACE(key);
            auto original = english.find(key);
            if (original == english.end()) {
                ADD_FAILURE() << "not in English";
                continue;
            }
            EXPECT_FALSE(text.empty());
            auto mine = placeholders(text);
            auto theirs = placeholders(original->second);
            EXPECT_TRUE(mine.wellFormed) << text;
            // Only the argument count is compared, not whether each argument is "@" or "d".
            EXPECT_EQ(mine.arguments, theirs.arguments) << text;
        }
    }
}

TEST_F(LocalisationTablesTest, TheBundleOffersExactlyTheEightLanguages) {
    std::vector<std::string> expected;
    for (auto& language : Languages::all()) expected.push_back(language.key);
    std::sort(expected.begin(), expected.end());
    // Compared with the sorted keys, so the bundle's list must hold exactly these and no others.
    EXPECT_EQ(foundation::Bundle::main().localizations(), expected);
}

TEST_F(LocalisationTablesTest, EveryKeyTheCodeLooksUpIsInTheTables) {
    auto english = readTable("en");
    // Captures a string literal that directly follows "localized(", so keys built at runtime or
    // held in variables are not seen.
    const std::regex lookup(R"(localized\(\s*"([^"]+)\")");
    std::set<std::string> missing;
    std::size_t files = 0;
    for (auto* folder : {"vantelo", "app"}) {
        std::error_code ec;
        // The error code keeps a missing folder from throwing; it just yields no entries, which
        // the files check below catches.
        for (auto& entry : fs::recursive_directory_iterator(fs::path(VANTELO_SOURCE_DIR) / folder, ec)) {
            auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h") continue;
            ++files;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            auto source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), lookup), end; it != end; ++it)
                if (!english.count((*it)[1])) missing.insert((*it)[1].str() + " (" + entry.path().filename().string() + ")");
        }
    }
    EXPECT_GT(files, 0u);
    for (auto& key : missing) ADD_FAILURE() << "no text for " << key << "; see resources/l10n/README.md";
}

}  // namespace
}  // namespace vantelo
