#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstance.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/Configuration.h"

namespace vantelo {
namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    test::TestEnvironment env;

    std::filesystem::path write(const std::string& text) {
        auto file = env.directory() / "config.json";
        EXPECT_TRUE(foundation::writeFileAtomically(file, text));
        return file;
    }

    static Configuration::Environment environment(std::map<std::string, std::string> variables) {
        return [variables](const std::string& name) -> std::optional<std::string> {
            auto found = variables.find(name);
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
    }

    static std::string developmentVersion(const std::string& version) {
        return foundation::isDevelopmentBuild() ? version + "X" : version;
    }
};

TEST_F(ConfigurationTest, ShippedFileIsValid) {
    Configuration configuration(foundation::resourcesDirectory() / "config.json", environment({}));
    EXPECT_TRUE(configuration.problems().empty()) << configuration.problems().front();
    EXPECT_EQ(configuration.makerSiteRoot().rfind("https://", 0), 0u);
    EXPECT_EQ(configuration.brandSiteRoot().rfind("https://", 0), 0u);
    EXPECT_EQ(configuration.remoteControlServerUrl().rfind("wss://", 0), 0u);
    EXPECT_EQ(configuration.appVersion().back() == 'X', foundation::isDevelopmentBuild());
}

TEST_F(ConfigurationTest, FileValuesNestedByGroupReplaceTheBuiltInOnes) {
    auto file = write(R"({
        "app": {"version": "2.3.1"},
        "site": {"maker_root": "https://maker.test", "brand_root": "https://brand.test/shop"},
        "database": {"device_data_root": "http://127.0.0.1:9000", "series_root": "https://series.test"},
        "remote_control": {"server_url": "wss://[::1]:8080"},
        "product_analytics": {"release_token": "0123456789abcdef0123456789abcdef",
                              "development_token": "fedcba9876543210fedcba9876543210"},
        "mail": {"support": "help@maker.test"},
        "extra": {"added_later": "kept"}
    })");
    Configuration configuration(file, environment({}));
    EXPECT_TRUE(configuration.problems().empty());
    EXPECT_EQ(configuration.appVersion(), developmentVersion("2.3.1"));
    EXPECT_EQ(configuration.makerSiteRoot(), "https://maker.test");
    EXPECT_EQ(configuration.brandSiteRoot(), "https://brand.test/shop");
    EXPECT_EQ(configuration.deviceDataDatabaseRoot(), "http://127.0.0.1:9000");
    EXPECT_EQ(configuration.seriesDatabaseRoot(), "https://series.test");
    EXPECT_EQ(configuration.remoteControlServerUrl(), "wss://[::1]:8080");
    EXPECT_EQ(configuration.productAnalyticsReleaseToken(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(configuration.productAnalyticsDevelopmentToken(), "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(configuration.supportEmailAddress(), "help@maker.test");
    EXPECT_EQ(configuration.value("extra.added_later"), "kept");
    EXPECT_EQ(configuration.value("no.such.key"), "");
}

TEST_F(ConfigurationTest, EnvironmentOverridesEveryKeyAndTheVersionExactly) {
    auto file = write(R"({"app": {"version": "2.3.1"}, "site": {"maker_root": "https://maker.test"},
                          "extra": {"added_later": "file"}})");
    Configuration configuration(file, environment({
                                          {"VANTELO_APP_VERSION", "2.3.1"},
                                          {"VANTELO_SITE_MAKER_ROOT", "http://127.0.0.1:8123"},
                                          {"VANTELO_DATABASE_SERIES_ROOT", "http://localhost:8124/"},
                                          {"VANTELO_REMOTE_CONTROL_SERVER_URL", "wss://127.0.0.1:8125"},
                                          {"VANTELO_EXTRA_ADDED_LATER", "environment"},
                                      }));
    EXPECT_TRUE(configuration.problems().empty());
    EXPECT_EQ(configuration.appVersion(), "2.3.1");  // no development suffix on an explicit version
    EXPECT_EQ(configuration.makerSiteRoot(), "http://127.0.0.1:8123");
    EXPECT_EQ(configuration.seriesDatabaseRoot(), "http://localhost:8124");  // trailing "/" dropped
    EXPECT_EQ(configuration.remoteControlServerUrl(), "wss://127.0.0.1:8125");
    EXPECT_EQ(configuration.value("extra.added_later"), "environment");
}

TEST_F(ConfigurationTest, UnreadableFilesGiveTheBuiltInValuesWithOneReport) {
    Configuration builtIn(env.directory() / "absent.json", environment({}));
    ASSERT_EQ(builtIn.problems().size(), 1u);
    const std::vector<std::string> contents{"", "{\"site\": ", "[1, 2]", "\"text\"", "null", "\xff\xfe{}"};
    for (auto& content : contents) {
        SCOPED_TRACE(content);
        Configuration configuration(write(content), environment({}));
        ASSERT_EQ(configuration.problems().size(), 1u);
        EXPECT_NE(configuration.problems()[0].find("config.json"), std::string::npos);
        EXPECT_EQ(configuration.values(), builtIn.values());
    }
}

TEST_F(ConfigurationTest, InvalidValuesAreReportedAndFallBackLayerByLayer) {
    struct Case {
        std::string key;
        std::string fileValue;       // as JSON
        std::string environment;     // empty: not set
        std::string expected;        // empty: the built-in value
        std::size_t problems;
    };
    const std::vector<Case> cases{
        {"site.maker_root", R"("ftp://maker.test")", "", "", 1},
        {"site.maker_root", "\"javascript:alert(1)\"", "", "", 1},
        {"site.maker_root", R"("https://user:secret@maker.test")", "", "", 1},
        {"site.maker_root", R"("https://maker.test/?ref=x")", "", "", 1},
        {"site.maker_root", R"("https://maker.test#top")", "", "", 1},
        {"site.maker_root", R"("https://maker test")", "", "", 1},
        {"site.maker_root", R"("https://")", "", "", 1},
        {"site.maker_root", R"("https://maker.test:99999")", "", "", 1},
        {"site.maker_root", R"("maker.test")", "", "", 1},
        {"site.maker_root", R"(42)", "", "", 1},
        {"site.maker_root", R"(["https://maker.test"])", "", "", 1},
        {"site.maker_root", R"("https://maker.test")", "not a url", "https://maker.test", 1},
        {"site.maker_root", R"("ftp://maker.test")", "https://env.test", "https://env.test", 1},
        {"database.device_data_root", R"("https://db.test/")", "", "https://db.test", 0},
        {"database.device_data_root", R"("https://db.test/a b")", "", "", 1},
        {"remote_control.server_url", R"("https://connect.test")", "", "", 1},
        {"remote_control.server_url", R"("wss://connect.test/socket")", "", "", 1},
        {"remote_control.server_url", R"("wss://connect.test:4443")", "", "wss://connect.test:4443", 0},
        // The client speaks TLS only: a plain address would never connect.
        {"remote_control.server_url", R"("ws://connect.test:4443")", "", "", 1},
        {"remote_control.server_url", R"("wss://connect.test")", "ws://127.0.0.1:8125", "wss://connect.test", 1},
        {"product_analytics.release_token", R"("0123456789ABCDEF0123456789ABCDEF")", "", "", 1},
        {"product_analytics.release_token", R"("0123456789abcdef")", "", "", 1},
        {"mail.support", R"("nobody")", "", "", 1},
        {"mail.support", R"("a@b@c.test")", "", "", 1},
        {"mail.support", R"("help @maker.test")", "", "", 1},
        {"guides.ignored_video_host", R"("video.test/path")", "", "", 1},
        {"app.version", R"("1.0\n2")", "", "", 1},
        {"app.version", R"("1.0.0")", "1.0\xC0\x80", "", 1},  // an overlong NUL
        {"app.version", R"("1.0.0")", "1.0\xFF", "", 1},
        {"app.version", R"("1.0.0")", "1.0\xED\xA0\x80", "", 1},  // a surrogate
        {"app.version", R"("1.0.0")", "1.0 \xC3\xA9\xF0\x9F\x8C\xB1", "1.0 \xC3\xA9\xF0\x9F\x8C\xB1", 0},
    };
    Configuration builtIn(env.directory() / "absent.json", environment({}));
    for (auto& c : cases) {
        SCOPED_TRACE(c.key + " = " + c.fileValue + " / " + c.environment);
        auto dot = c.key.find('.');
        auto file = write("{\"" + c.key.substr(0, dot) + "\": {\"" + c.key.substr(dot + 1) + "\": " + c.fileValue + "}}");
        std::map<std::string, std::string> variables;
        if (!c.environment.empty()) variables[Configuration::environmentName(c.key)] = c.environment;
        Configuration configuration(file, environment(variables));
        EXPECT_EQ(configuration.problems().size(), c.problems);
        EXPECT_EQ(configuration.value(c.key), c.expected.empty() ? builtIn.value(c.key) : c.expected);
        if (c.problems > 0) {
            EXPECT_NE(configuration.problems()[0].find(c.key.substr(dot + 1)), std::string::npos);
        }
    }
}

TEST_F(ConfigurationTest, MailRecipientsArePlainAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"help@maker.test", true},
        {"first.last+tag@mail-host.maker.test", true},
        {"support%2Cevil@maker.test", false},
        {"support@maker.test%2Cevil@else.test", false},
        {"a%3Db@maker.test", false},
        {"a%26body=x@maker.test", false},
        {"mailto:help@maker.test", false},
        {"help@maker.test?cc=evil@else.test", false},
        {"-help@maker.test", false},
        {"help@localhost", false},
    };
    const Configuration builtIn(env.directory() / "absent.json", environment({}));
    for (const auto& [address, plain] : cases) {
        SCOPED_TRACE(address);
        const Configuration configuration(env.directory() / "absent.json",
                                          environment({{"VANTELO_MAIL_FEEDBACK", address}}));
        EXPECT_EQ(configuration.feedbackEmailAddress(), plain ? address : builtIn.feedbackEmailAddress());
        EXPECT_EQ(configuration.problems().size(), builtIn.problems().size() + (plain ? 0 : 1));
    }
}

TEST_F(ConfigurationTest, ProblemsAreLoggedForAPersonToSee) {
    Configuration configuration(write("{oops"), environment({}));
    ASSERT_FALSE(env.logLines().empty());
    EXPECT_NE(env.logLines().back().find("is not a JSON object"), std::string::npos);
}

TEST_F(ConfigurationTest, DeeplyNestedFileFallsBackToTheBuiltInValues) {
    const Configuration builtIn(env.directory() / "absent.json", environment({}));
    std::string nested;
    for (int level = 0; level < 30000; ++level) nested += "{\"a\": ";
    nested += "\"x\"" + std::string(30000, '}');
    const Configuration configuration(write("{\"site\": {\"maker_root\": \"https://example.org\"}, \"deep\": " + nested + "}"),
                                      environment({}));
    ASSERT_EQ(configuration.problems().size(), 1u);
    EXPECT_NE(configuration.problems()[0].find("nested deeper than 100 levels"), std::string::npos)
        << configuration.problems()[0];
    EXPECT_EQ(configuration.values(), builtIn.values());
}

TEST_F(ConfigurationTest, EnvironmentNamesUpperCaseTheKeyWithUnderscores) {
    EXPECT_EQ(Configuration::environmentName("site.maker_root"), "VANTELO_SITE_MAKER_ROOT");
    EXPECT_EQ(Configuration::environmentName("app.version"), "VANTELO_APP_VERSION");
    EXPECT_EQ(Configuration::environmentName("product_analytics.release_token"),
              "VANTELO_PRODUCT_ANALYTICS_RELEASE_TOKEN");
}

TEST_F(ConfigurationTest, SharedInstanceReadsTheProcessEnvironment) {
    test::ScopedEnvironmentVariable root("VANTELO_SITE_BRAND_ROOT", "http://127.0.0.1:8126");
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(Configuration::shared().brandSiteRoot(), "http://127.0.0.1:8126");
}

}  // namespace
}  // namespace vantelo
