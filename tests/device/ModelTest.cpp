/*
 * Checks the three kinds of Model the catalogue hands out. A known device describes itself by its
 * display name, a simulator wrapper by that name inside a prefix, and an unrecognised model by its
 * bare identifier, even an empty one. A simulator keeps the wrapped model's name, identifier and
 * density, yet it is neither equal to that model nor a known device, and wrapping it again returns
 * it unchanged.
 */
#include "platform/device/Model.h"

#include <gtest/gtest.h>

#include "platform/device/ModelCatalogue.h"

namespace {

using device::Model;
using device::ModelCatalogue;

TEST(ModelTest, DescriptionDependsOnTheKindOfModel) {
    const Model xr = *ModelCatalogue::shared().byDisplayName("iPhone X\u0280");
    struct Case {
        Model model;
        std::string description;
    };
    const Case cases[] = {
        {xr, "iPhone X\u0280"},
        {ModelCatalogue::simulator(xr), "Simulator (iPhone X\u0280)"},
        {ModelCatalogue::unrecognised("iPhone99,1"), "iPhone99,1"},
        {ModelCatalogue::unrecognised(""), ""},
        // A simulator of something unknown still says what it simulates.
        {ModelCatalogue::simulator(ModelCatalogue::unrecognised("arm64")), "Simulator (arm64)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.model.description(), c.description);
}

TEST(ModelTest, SimulatorKeepsTheSimulatedModelButIsNotAKnownDevice) {
    const Model mini = *ModelCatalogue::shared().byDisplayName("iPhone 13 mini");
    const Model simulated = ModelCatalogue::simulator(mini);
    EXPECT_FALSE(simulated.isKnownDevice());
    EXPECT_TRUE(simulated.isSimulator());
    EXPECT_EQ(simulated.displayName, "iPhone 13 mini");
    EXPECT_EQ(simulated.identifier, mini.identifier);
    EXPECT_EQ(simulated.pixelsPerInch, mini.pixelsPerInch);
    // Equality must tell the wrapper from the wrapped model even though name, identifier and
    // density match.
    EXPECT_NE(simulated, mini);
    // Simulating the simulator does not nest.
    EXPECT_EQ(ModelCatalogue::simulator(simulated), simulated);
    EXPECT_EQ(ModelCatalogue::simulator(simulated).description(), "Simulator (iPhone 13 mini)");
}

TEST(ModelTest, UnrecognisedModelCarriesOnlyItsIdentifier) {
    const Model unknown = ModelCatalogue::unrecognised("iPhone99,1");
    EXPECT_TRUE(unknown.isUnrecognised());
    EXPECT_EQ(unknown.identifier, "iPhone99,1");
    EXPECT_TRUE(unknown.displayName.empty());
    EXPECT_FALSE(unknown.pixelsPerInch.has_value());
    // An unrecognised model has no idiom, name or density; it keeps only the identifier passed in.
    EXPECT_EQ(unknown.idiom, device::Idiom::unspecified);
}

}  // namespace
