/*
 * Checks the shared model catalogue against the names, identifiers, densities, idioms and displays
 * its tables hold. Lookups by display name and by identifier must agree and be exact, every listed
 * name must be present, and no identifier may belong to two models. The display data must fit the
 * density column. The fixture resets the shared catalogue before and after each test, because
 * setCurrent changes what every later call to current() returns. The file also covers the
 * simulator and unrecognised wrappers and the current model on a host whose identifier matches
 * nothing.
 */
#include "platform/device/ModelCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace {

using device::Idiom;
using device::Model;
using device::ModelCatalogue;

class ModelCatalogueTest : public ::testing::Test {
protected:
    // Declared before catalogue, so it is constructed first: members initialise in declaration
    // order, and catalogue's initialiser calls ModelCatalogue::shared() only once this environment
    // exists.
    vantelo::test::TestEnvironment environment;

    // Resetting on both sides keeps a model set by setCurrent in one test from reaching current()
    // in the next, whatever order the suite runs in.
    void SetUp() override { catalogue.resetToDefault(); }
    void TearDown() override { catalogue.resetToDefault(); }

    // A reference to the process-wide singleton, not a copy, so every test here reads and changes
    // the same catalogue.
    ModelCatalogue& catalogue = ModelCatalogue::shared();
};

// Every model that the calibration mapping (including the models without a calibration), the
// calibration-change lists and the built-in camera positions name, as those tables write it.
const std::vector<std::string> namedModels = {
    "iPhone 5s", "iPad Air", "iPad (5th generation)", "iPad (6th generation)", "iPad (7th generation)",
    "iPad (8th generation)", "iPad Mini 2", "iPad Mini 3",
    "iPhone SE",
    "iPod touch (6th generation)", "iPod touch (7th generation)", "iPhone 6", "iPhone 6 Plus", "iPad Air 2",
    "iPad Mini 4", "iPad Pro (12.9-inch)",
    "iPhone 6s", "iPhone 6s Plus", "iPad Pro (9.7-inch)",
    "iPhone 7", "iPhone 7 Plus", "iPad Air (3rd generation)", "iPad Mini (5th generation)",
    "iPad Pro (12.9-inch) (2nd generation)", "iPad Pro (10.5-inch)",
    "iPhone 8", "iPhone 8 Plus", "iPhone X", "iPhone SE (2nd generation)", "iPhone SE (3rd generation)",
    "iPhone Xs", "iPhone Xs Max", "iPhone X\u0280", "iPad (9th generation)", "iPad (10th generation)",
    "iPad Air (4th generation)", "iPad Air (5th generation)", "iPad Mini (6th generation)", "iPad Pro (11-inch)",
    "iPad Pro (12.9-inch) (3rd generation)", "iPad Pro (11-inch) (2nd generation)",
    "iPad Pro (12.9-inch) (4th generation)", "iPad Pro (11-inch) (3rd generation)",
    "iPad Pro (12.9-inch) (5th generation)", "iPad Pro (11-inch) (4th generation)",
    "iPad Pro (12.9-inch) (6th generation)",
    "iPhone 11", "iPhone 11 Pro", "iPhone 11 Pro Max", "iPhone 12", "iPhone 12 mini", "iPhone 12 Pro",
    "iPhone 12 Pro Max", "iPhone 13", "iPhone 13 mini", "iPhone 13 Pro", "iPhone 13 Pro Max",
    "iPhone 14", "iPhone 14 Plus", "iPhone 14 Pro", "iPhone 14 Pro Max", "iPhone 15", "iPhone 15 Plus",
    "iPhone 15 Pro", "iPhone 15 Pro Max", "iPhone 16", "iPhone 16 Plus", "iPhone 16 Pro", "iPhone 16 Pro Max",
    "iPad Air (11-inch) (M2)", "iPad Air (13-inch) (M2)", "iPad Pro (11-inch) (M4)", "iPad Pro (13-inch) (M4)",
    "iPod touch (5th generation)", "iPhone 4", "iPhone 4s", "iPhone 5", "iPhone 5c", "iPad 2",
    "iPad (3rd generation)", "iPad (4th generation)", "iPad Mini", "HomePod",
};

// Runs one instance of the test below for each entry of namedModels, with the fixture's reset
// around each instance.
class NamedModelTest : public ModelCatalogueTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(NamedModelTest, IsKnownUnderItsNameAndEveryIdentifierLeadsBackToIt) {
    const std::string& name = GetParam();
    // Lookup by name must be exact, and the returned model must echo the name, count as a known
    // device and describe itself by that name.
    const std::optional<Model> model = catalogue.byDisplayName(name);
    ASSERT_TRUE(model.has_value()) << name;
    EXPECT_EQ(model->displayName, name);
    EXPECT_TRUE(model->isKnownDevice());
    EXPECT_EQ(model->description(), name);

    // The model's own identifier must be the first one listed, and each listed identifier looked
    // up must lead back to this name with that identifier kept, so a model with several
    // identifiers is reachable from each of them.
    const std::vector<std::string> identifiers = catalogue.identifiersOf(name);
    ASSERT_FALSE(identifiers.empty()) << name;
    EXPECT_EQ(model->identifier, identifiers.front());
    for (const std::string& identifier : identifiers) {
        const std::optional<Model> found = catalogue.byIdentifier(identifier);
        ASSERT_TRUE(found.has_value()) << identifier;
        EXPECT_EQ(found->displayName, name) << identifier;
        EXPECT_EQ(found->identifier, identifier);
    }
}

INSTANTIATE_TEST_SUITE_P(NamedModels, NamedModelTest, ::testing::ValuesIn(namedModels));

TEST_F(ModelCatalogueTest, AllListsEveryModelOnceAndNoIdentifierTwice) {
    std::set<std::string> names;
    std::set<std::string> identifiers;
    std::size_t identifierCount = 0;
    // Each display name may appear once in all(). identifierCount counts every listing while the
    // set keeps only distinct ones, so three listings with one repeated give a count of 3 against
    // a set of 2.
    for (const Model& model : catalogue.all()) {
        EXPECT_TRUE(names.insert(model.displayName).second) << model.displayName;
        for (const std::string& identifier : catalogue.identifiersOf(model.displayName)) {
            identifiers.insert(identifier);
            ++identifierCount;
        }
    }
    EXPECT_EQ(identifiers.size(), identifierCount) << "an identifier is listed under two models";
    // Comparing as sets makes the catalogue hold exactly the names in namedModels, no more and no
    // fewer, in any order.
    EXPECT_EQ(names, std::set<std::string>(namedModels.begin(), namedModels.end()));
}

TEST_F(ModelCatalogueTest, SmallCapitalRIsOneCodePointNotTheLetterR) {
    const std::optional<Model> xr = catalogue.byIdentifier("iPhone11,8");
    ASSERT_TRUE(xr.has_value());
    // U+0280 LATIN LETTER SMALL CAPITAL R, in UTF-8.
    EXPECT_EQ(xr->displayName, std::string("iPhone X") + "\xCA\x80");
    // The identifier lookup yields a name ending in the two-byte code point, and neither spelling
    // with an ASCII R is accepted as a name.
    EXPECT_FALSE(catalogue.byDisplayName("iPhone XR").has_value());
    EXPECT_FALSE(catalogue.byDisplayName("iPhone Xr").has_value());
}

TEST_F(ModelCatalogueTest, LooksUpIdentifiersExactly) {
    struct Case {
        std::string identifier;
        std::optional<std::string> displayName;
    };
    // A case without a display name expects no model. Lookups are case-sensitive and do not trim a
    // trailing space, and neither a display name, an empty string nor a host architecture string
    // counts as an identifier.
    const std::vector<Case> cases = {
        {"iPhone10,4", "iPhone 8"},
        {"iPhone10,6", "iPhone X"},
        {"iPhone15,2", "iPhone 14 Pro"},
        {"iPhone17,3", "iPhone 16"},
        {"iPad8,12", "iPad Pro (12.9-inch) (4th generation)"},
        {"iPad13,19", "iPad (10th generation)"},
        {"iPad2,5", "iPad Mini"},
        {"iPod9,1", "iPod touch (7th generation)"},
        {"AudioAccessory1,2", "HomePod"},
        {"iPhone99,1", std::nullopt},
        {"iphone10,4", std::nullopt},
        {"iPhone10,4 ", std::nullopt},
        {"iPhone 8", std::nullopt},
        {"", std::nullopt},
        {"x86_64", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Model> found = catalogue.byIdentifier(c.identifier);
        ASSERT_EQ(found.has_value(), c.displayName.has_value()) << "'" << c.identifier << "'";
        if (found) {
            EXPECT_EQ(found->displayName, *c.displayName) << c.identifier;
        }
    }
    // The name lookup is just as strict: a lower-case name or an identifier gives nothing.
    EXPECT_FALSE(catalogue.byDisplayName("iphone 8").has_value());
    EXPECT_FALSE(catalogue.byDisplayName("iPhone8,1").has_value());
}

TEST_F(ModelCatalogueTest, GivesScreenDensityAndIdiom) {
    struct Case {
        std::string name;
        std::optional<double> pixelsPerInch;
        Idiom idiom;
    };
    const std::vector<Case> cases = {
        {"iPhone 14 Pro", 460, Idiom::phone},     {"iPhone 12 mini", 476, Idiom::phone},
        {"iPhone X", 458, Idiom::phone},          {"iPhone X\u0280", 326, Idiom::phone},
        {"iPhone 8 Plus", 401, Idiom::phone},     {"iPhone SE", 326, Idiom::phone},
        {"iPad Pro (11-inch)", 264, Idiom::pad},  {"iPad Mini", 163, Idiom::pad},
        {"iPad 2", 132, Idiom::pad},              {"iPod touch (5th generation)", 326, Idiom::pod},
        {"HomePod", std::nullopt, Idiom::homePod},
    };
    for (const Case& c : cases) {
        const std::optional<Model> model = catalogue.byDisplayName(c.name);
        ASSERT_TRUE(model.has_value()) << c.name;
        // pixelsPerInch is optional: the speaker idiom has no screen and so no density, while
        // every other idiom in the table has one.
        EXPECT_EQ(model->pixelsPerInch, c.pixelsPerInch) << c.name;
        EXPECT_EQ(model->idiom, c.idiom) << c.name;
    }
    // Beyond the sampled cases, every model outside the speaker idiom must carry a density.
    for (const Model& model : catalogue.all()) {
        if (model.idiom != Idiom::homePod) {
            EXPECT_TRUE(model.pixelsPerInch.has_value()) << model.displayName;
        }
    }
}

TEST_F(ModelCatalogueTest, EveryModelWithAScreenHasItsDisplay) {
    struct Case {
        std::string name;
        device::Display display;
    };
    // From the makers' data sheets: points, scale, native scale, panel pixels, the portrait
    // safe area's top and bottom insets, and rounded corners.
    const std::vector<Case> cases = {
        {"iPhone 4s", {320, 480, 2, 2, 640, 960, 20, 0}},
        {"iPhone SE", {320, 568, 2, 2, 640, 1136, 20, 0}},
        {"iPhone 8", {375, 667, 2, 2, 750, 1334, 20, 0}},
        {"iPhone 8 Plus", {414, 736, 3, 1080.0 / 414, 1080, 1920, 20, 0}},
        {"iPhone X", {375, 812, 3, 3, 1125, 2436, 44, 34, true}},
        {"iPhone Xʀ", {414, 896, 2, 2, 828, 1792, 48, 34, true}},
        {"iPhone 11 Pro Max", {414, 896, 3, 3, 1242, 2688, 44, 34, true}},
        {"iPhone 12", {390, 844, 3, 3, 1170, 2532, 47, 34, true}},
        {"iPhone 13 mini", {375, 812, 3, 2.88, 1080, 2340, 50, 34, true}},
        {"iPhone 14", {390, 844, 3, 3, 1170, 2532, 47, 34, true}},
        {"iPhone 14 Pro Max", {430, 932, 3, 3, 1290, 2796, 59, 34, true}},
        {"iPhone 15 Pro Max", {430, 932, 3, 3, 1290, 2796, 59, 34, true}},
        {"iPhone 16 Pro", {402, 874, 3, 3, 1206, 2622, 62, 34, true}},
        {"iPad 2", {768, 1024, 1, 1, 768, 1024, 20, 0}},
        {"iPad Mini (6th generation)", {744, 1133, 2, 2, 1488, 2266, 24, 20, true}},
        {"iPad Pro (12.9-inch)", {1024, 1366, 2, 2, 2048, 2732, 20, 0}},
        {"iPad Pro (12.9-inch) (6th generation)", {1024, 1366, 2, 2, 2048, 2732, 24, 20, true}},
        {"iPad Pro (13-inch) (M4)", {1032, 1376, 2, 2, 2064, 2752, 24, 20, true}},
    };
    for (const Case& c : cases) {
        const std::optional<Model> model = catalogue.byDisplayName(c.name);
        ASSERT_TRUE(model.has_value()) << c.name;
        // Display is compared whole, so one wrong inset or corner flag fails the case.
        EXPECT_EQ(model->display, c.display) << c.name;
    }
    // The speaker model has no display at all, rather than an empty one.
    EXPECT_FALSE(catalogue.byDisplayName("HomePod")->display.has_value());
    // The display table and the density column come from separate data sheets: each model's
    // panel, measured with its density, is a phone's or a pad's diagonal, and its pixels are what
    // its points show at its native scale (to within the rounding of a scaled-down panel).
    for (const Model& model : catalogue.all()) {
        if (model.idiom == Idiom::homePod) continue;
        ASSERT_TRUE(model.display.has_value()) << model.displayName;
        const device::Display& d = *model.display;
        // Diagonal in inches from panel pixels and density. For example, 1125 by 2436 pixels at
        // 458 per inch gives about 2683 / 458 ≈ 5.86, inside the 3.4 to 13.1 bounds that cover
        // both phones and pads.
        const double inches = std::hypot(d.nativeWidth, d.nativeHeight) / *model.pixelsPerInch;
        EXPECT_GE(inches, 3.4) << model.displayName;
        EXPECT_LE(inches, 13.1) << model.displayName;
        // Points times native scale must give the panel to within two pixels. 812 × 2.88 = 2338.56
        // against 2340 passes for a scaled-down panel, while 414 × 1080 / 414 is exact.
        EXPECT_NEAR(d.nativeWidth, d.width * d.nativeScale, 2) << model.displayName;
        EXPECT_NEAR(d.nativeHeight, d.height * d.nativeScale, 2) << model.displayName;
        // The native scale may fall below the rendering scale, as for a scaled-down panel, but
        // never above it.
        EXPECT_LE(d.nativeScale, d.scale) << model.displayName;
        // A lookup by identifier must return the same display that all() holds for the model.
        EXPECT_EQ(catalogue.byIdentifier(model.identifier)->display, model.display) << model.displayName;
    }
    // A simulator wrapper keeps the simulated model's display, while an unrecognised identifier
    // has none.
    EXPECT_EQ(ModelCatalogue::simulator(*catalogue.byDisplayName("iPhone 14")).display, catalogue.byDisplayName("iPhone 14")->display);
    EXPECT_FALSE(ModelCatalogue::unrecognised("iPhone99,1").display.has_value());
}

// The models whose panels have rounded corners, as the main screen once listed them by name: the
// table gives each of them, and no other model, rounded corners.
TEST_F(ModelCatalogueTest, TheDisplaysWithRoundedCornersAreTheModelsWithoutAHomeButton) {
    const std::set<std::string> rounded = {
        "iPhone X", "iPhone Xs", "iPhone Xs Max", "iPhone X\u0280",
        "iPhone 11", "iPhone 11 Pro", "iPhone 11 Pro Max",
        "iPhone 12", "iPhone 12 mini", "iPhone 12 Pro", "iPhone 12 Pro Max",
        "iPhone 13", "iPhone 13 mini", "iPhone 13 Pro", "iPhone 13 Pro Max",
        "iPhone 14", "iPhone 14 Plus", "iPhone 14 Pro", "iPhone 14 Pro Max",
        "iPhone 15", "iPhone 15 Plus", "iPhone 15 Pro", "iPhone 15 Pro Max",
        "iPhone 16", "iPhone 16 Plus", "iPhone 16 Pro", "iPhone 16 Pro Max",
        "iPad (10th generation)",
        "iPad Air (4th generation)", "iPad Air (5th generation)", "iPad Air (11-inch) (M2)", "iPad Air (13-inch) (M2)",
        "iPad Mini (6th generation)",
        "iPad Pro (11-inch)", "iPad Pro (11-inch) (2nd generation)", "iPad Pro (11-inch) (3rd generation)",
        "iPad Pro (11-inch) (4th generation)", "iPad Pro (11-inch) (M4)",
        "iPad Pro (12.9-inch) (3rd generation)", "iPad Pro (12.9-inch) (4th generation)",
        "iPad Pro (12.9-inch) (5th generation)", "iPad Pro (12.9-inch) (6th generation)", "iPad Pro (13-inch) (M4)",
    };
    // Checking the count guards against a repeated name collapsing two entries and quietly
    // shrinking the expected set.
    ASSERT_EQ(rounded.size(), 43u);
    std::set<std::string> found;
    for (const Model& model : catalogue.all()) {
        if (model.display && model.display->roundedCorners) found.insert(model.displayName);
        // A home indicator takes the bottom of exactly those displays.
        if (model.display) {
            // roundedCorners must be true exactly when the bottom inset is positive, so a display
            // added with one but not the other fails here.
            EXPECT_EQ(model.display->roundedCorners, model.display->safeBottom > 0) << model.displayName;
        }
    }
    EXPECT_EQ(found, rounded);
}

TEST_F(ModelCatalogueTest, OnLinuxTheCurrentModelIsTheUnrecognisedHost) {
    // Without setCurrent, current() falls back to an unrecognised model built from the host's
    // machine identifier. That identifier is not empty, the model has no density, and its
    // description is just the identifier.
    const Model& current = catalogue.current();
    EXPECT_TRUE(current.isUnrecognised());
    EXPECT_EQ(current.identifier, ModelCatalogue::hostMachineIdentifier());
    EXPECT_EQ(current.description(), current.identifier);
    EXPECT_FALSE(current.identifier.empty());
    EXPECT_FALSE(current.pixelsPerInch.has_value());
}

TEST_F(ModelCatalogueTest, SetCurrentHoldsUntilReset) {
    const Model pro = *catalogue.byDisplayName("iPhone 15 Pro");
    catalogue.setCurrent(pro);
    EXPECT_EQ(catalogue.current(), pro);

    // Wrapping the set model as a simulator changes its description so that it names what is
    // simulated.
    catalogue.setCurrent(ModelCatalogue::simulator(pro));
    EXPECT_TRUE(catalogue.current().isSimulator());
    EXPECT_EQ(catalogue.current().description(), "Simulator (iPhone 15 Pro)");

    // resetToDefault drops the set model and restores the host-based unrecognised model, compared
    // whole by equality.
    catalogue.resetToDefault();
    EXPECT_EQ(catalogue.current(), ModelCatalogue::unrecognised(ModelCatalogue::hostMachineIdentifier()));
}

}  // namespace
