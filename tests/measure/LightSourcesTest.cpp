/*
 * Pins the light-source catalogue from LightSources::all and its lookup by key. all() must list
 * sixteen entries in a fixed order, each with a paper and an accessory lux-to-PPFD factor. byKey
 * matches keys exactly and otherwise returns the cfl entry, the same one defaultLightSource gives.
 * LightSource equality and hashing depend on the key alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/LightSources.h"

namespace vantelo {
namespace {

class LightSourcesTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
};

TEST_F(LightSourcesTest, CatalogueHasEveryEntryInSearchOrderWithBothFactors) {
    // Order matters as well as contents; only led_fs, led_rb and sun have different paper and
    // accessory factors, every other entry repeats one value.
    const std::vector<LightSource> expected{
        {"led_fs", 0.018, 0.0164},    {"led_rb", 0.039, 0.033},    {"led_wb", 0.024, 0.024},
        {"hps", 0.0175, 0.0175},      {"hps_de", 0.013, 0.013},    {"fl_warm", 0.0168, 0.0168},
        {"fl_daylight", 0.0155, 0.0155}, {"cfl", 0.0169, 0.0169}, {"cfl_blue", 0.0152, 0.0152},
        {"cmh", 0.0154, 0.0154},      {"cmh_3000k", 0.01815, 0.01815}, {"cmh_agro", 0.017, 0.017},
        {"mh", 0.016, 0.016},         {"inc", 0.032, 0.032},       {"hal", 0.035, 0.035},
        {"sun", 0.0196, 0.018},
    };
    const auto& all = LightSources::all();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(all[i].key, expected[i].key);  // also pins "cmh" before "cmh_3000k" and "cmh_agro"
        // Exact floating equality: the stored factors and these literals must round to the very
        // same doubles.
        EXPECT_EQ(all[i].luxToPpfdFactor, expected[i].luxToPpfdFactor);
        EXPECT_EQ(all[i].luxToPpfdFactorAccessory, expected[i].luxToPpfdFactorAccessory);
    }
}

TEST_F(LightSourcesTest, LookupMatchesKeysExactlyAndFallsBackToCfl) {
    struct Case {
        std::string key;
        std::string expectedKey;
        double paper;
        double accessory;
    };
    // Matching is exact: wrong letter case, a trailing space, the empty string and an unknown key
    // all fall back to cfl.
    const Case cases[] = {
        {"sun", "sun", 0.0196, 0.018},
        {"led_fs", "led_fs", 0.018, 0.0164},
        {"cmh_agro", "cmh_agro", 0.017, 0.017},
        {"", "cfl", 0.0169, 0.0169},
        {"CFL", "cfl", 0.0169, 0.0169},
        {"Led_fs", "cfl", 0.0169, 0.0169},
        {"sun ", "cfl", 0.0169, 0.0169},
        {"xyz", "cfl", 0.0169, 0.0169},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key \"" + c.key + "\"");
        const LightSource& found = LightSources::byKey(c.key);
        EXPECT_EQ(found.key, c.expectedKey);
        EXPECT_EQ(found.luxToPpfdFactor, c.paper);
        EXPECT_EQ(found.luxToPpfdFactorAccessory, c.accessory);
    }
    const LightSource& fallback = LightSources::defaultLightSource();
    EXPECT_EQ(fallback.key, "cfl");
    EXPECT_EQ(fallback.luxToPpfdFactor, 0.0169);
    EXPECT_EQ(fallback.luxToPpfdFactorAccessory, 0.0169);
}

TEST_F(LightSourcesTest, EqualityAndHashUseTheKeyOnly) {
    // Same key as the first entry but different factors, yet it must compare equal to it.
    const LightSource sameKey{"led_fs", 1.0, 2.0};
    EXPECT_EQ(sameKey, LightSources::all().front());
    EXPECT_NE((LightSource{"led_rb", 0.018, 0.0164}), LightSources::all().front());

    std::unordered_set<LightSource> set(LightSources::all().begin(), LightSources::all().end());
    // Sixteen distinct keys give sixteen elements, since hash and equality look only at the key.
    EXPECT_EQ(set.size(), 16u);
    EXPECT_TRUE(set.contains(sameKey));
}

}  // namespace
}  // namespace vantelo
