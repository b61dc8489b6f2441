// The device's identity: one vendor identifier per installation, kept in the data folder.
#include "vantelo/services/DeviceService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo {
namespace {

class DeviceServiceTest : public ::testing::Test {
protected:
    std::filesystem::path identifierFile() const { return env.directory() / "data" / "vendor-identifier"; }
    test::TestEnvironment env;
};

TEST_F(DeviceServiceTest, TheVendorIdentifierIsMadeOnceAndKept) {
    const std::string first = DeviceService::identifierForVendor();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    EXPECT_EQ(DeviceService::identifierForVendor(), first);
    env.relaunch();
    EXPECT_EQ(DeviceService::identifierForVendor(), first);
    EXPECT_EQ(foundation::readFile(identifierFile()), first + "\n");
}

TEST_F(DeviceServiceTest, AnUnreadableIdentifierIsReplaced) {
    for (const char* content : {"", "not-a-uuid", "6f9619ff-8b86-d011-b42d-00c04fc964ff", "\xff\xfe"}) {
        ASSERT_TRUE(foundation::writeFileAtomically(identifierFile(), content));
        const std::string identifier = DeviceService::identifierForVendor();
        EXPECT_NE(identifier, content);
        EXPECT_EQ(identifier.size(), 36u);
        EXPECT_EQ(DeviceService::identifierForVendor(), identifier);
    }
    ASSERT_TRUE(foundation::writeFileAtomically(identifierFile(), " 6F9619FF-8B86-D011-B42D-00C04FC964FF\n"));
    EXPECT_EQ(DeviceService::identifierForVendor(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
}

TEST_F(DeviceServiceTest, WithoutADataFolderThereIsNoIdentifier) {
    std::ofstream(env.directory() / "blocker") << "x";
    foundation::setDataDirectory(env.directory() / "blocker" / "data");
    EXPECT_EQ(DeviceService::identifierForVendor(), "N/A");
    EXPECT_EQ(DeviceService::deviceLabel(), DeviceService::deviceName() + " N/A");
    foundation::setDataDirectory(env.directory() / "data");
}

TEST_F(DeviceServiceTest, ModelAndLabelFollowTheCatalogue) {
    auto& catalogue = device::ModelCatalogue::shared();
    catalogue.setCurrent(*catalogue.byDisplayName("iPhone 14"));
    EXPECT_EQ(DeviceService::shared().currentDevice().displayName, "iPhone 14");
    EXPECT_EQ(DeviceService::deviceLabel(), "iPhone 14 " + DeviceService::identifierForVendor());
    catalogue.setCurrent(device::ModelCatalogue::unrecognised("iPhone99,1"));
    EXPECT_EQ(DeviceService::deviceName(), "iPhone99,1");
    EXPECT_EQ(DeviceService::modelNumber(), "N/A");
    EXPECT_EQ(DeviceService::sharedPointer().get(), &DeviceService::shared());
}

}  // namespace
}  // namespace vantelo
