// Uploads to the realtime database, checked against a real HTTP server on loopback that stores
// each PUT body under its decoded path: the exact address, method, header fields and bodies, and
// that failures never reach beyond the completion.
#include "vantelo/services/FirebaseService.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/analytics/CrashReporter.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/DataCollectionService.h"
#include "vantelo/services/DeviceService.h"

namespace vantelo {
namespace {

using Json = nlohmann::ordered_json;
using foundation::URLError;

// Filled by the completion from recordInto; `called` tells a completion that never ran apart from
// one that ran with neither response nor error.
struct Outcome {
    bool called = false;
    std::optional<foundation::HTTPURLResponse> response;
    std::optional<URLError> error;
};

// Ignores the completion's first argument and moves response and error into the Outcome; the
// lambda holds its own copy of the shared_ptr, so the Outcome lives however late the completion
// runs.
FirebaseService::Completion recordInto(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](auto, auto response, auto error) {
        outcome->called = true;
        outcome->response = std::move(response);
        outcome->error = std::move(error);
    };
}

// Sorted so the comparison does not depend on the order the client sent the headers; values are
// dropped.
std::vector<std::string> headerNames(const test::LoopbackDatabase::Request& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

class FirebaseServiceTest : public ::testing::Test {
protected:
    FirebaseServiceTest() {
        // The dated and camera paths carry the current model's display name, so every test starts
        // from "iPhone 14".
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
        setNow(1714565002.0);  // 2024-05-01T12:03:22Z, 14:03:22 in Zurich
    }

    // The wall clock then returns this one instant on every call, which makes the timestamped
    // paths predictable.
    static void setNow(double secondsSince1970) {
        foundation::setWallClock([secondsSince1970] { return foundation::Date{secondsSince1970}; });
    }

    // Lets every transfer finish and runs the completions waiting on the session's queue.
    void finishUploads() {
        // An ASSERT in a helper only returns from the helper, so a timeout fails the test but does
        // not stop its remaining statements.
        ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
    }

    test::TestEnvironment env;
    test::LoopbackDatabase database;
    // Declared after `database`, so database.root() exists when this is built, and members are
    // destroyed in reverse order, restoring the variable before the server stops.
    test::ScopedEnvironmentVariable root{"VANTELO_DATABASE_DEVICE_DATA_ROOT", database.root()};
    test::ScopedEnvironmentVariable version{"VANTELO_APP_VERSION", "2.3.1X"};
};

TEST(FirebasePathTest, PathsAreEncodedAsDatabaseKeys) {
    // The whole path, slashes included, becomes one key: '/' is percent-encoded, '.', '[', ']' and
    // '$' become '_', and space, '#', '%', the listed punctuation and each non-ASCII byte are
    // percent-encoded byte by byte, while ':' and the first list of marks stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/[1.0]", "%2Fx%2F_1_0_"},
        {"a b", "a%20b"},
        {"N/A", "N%2FA"},
        {"$", "_"},
        {"#", "%23"},
        {"%", "%25"},
        {"iPhone X\xCA\x80", "iPhone%20X%CA%80"},
        {"14:03:22", "14:03:22"},
        {"(12.9-inch)", "(12_9-inch)"},
        {"!&'()*+,;=~_-", "!&'()*+,;=~_-"},
        {"?\"<>\\^`{|}", "%3F%22%3C%3E%5C%5E%60%7B%7C%7D"},
    };
    for (auto [path, encoded] : cases) EXPECT_EQ(FirebaseService::encodedPath(path), encoded) << path;
    // The encoded path follows the root after one '/', then ".json?print=silent" is appended.
    EXPECT_EQ(FirebaseService::url("https://db.example", "/a/b"), "https://db.example/%2Fa%2Fb.json?print=silent");
}

TEST(FirebaseRequestTest, ARecordBecomesACompactPutWithoutExtraFields) {
    // The ordered_json keeps insertion order, so the body must list z before a; the text has no
    // spaces, writes "ä" as raw UTF-8 and keeps null and the array.
    Json record;
    record["z"] = 1;
    record["a"] = "ä";
    record["n"] = nullptr;
    record["list"] = Json::array({1.5, true});
    auto prepared = FirebaseService::request("https://db.example", "/p", record);
    ASSERT_TRUE(prepared.request) << prepared.failure;
    const auto& request = *prepared.request;
    EXPECT_EQ(request.url, "https://db.example/%2Fp.json?print=silent");
    EXPECT_EQ(request.httpMethod, "PUT");
    EXPECT_EQ(request.timeoutInterval, 60);
    EXPECT_EQ(request.cachePolicy, foundation::URLRequest::CachePolicy::useProtocolCachePolicy);
    // The request itself sets no header fields, so the Accept, Content-Length and Host the server
    // sees later come from the session, and no Content-Type is sent.
    EXPECT_TRUE(request.allHTTPHeaderFields.empty());
    const std::string body = R"({"z":1,"a":"ä","n":null,"list":[1.5,true]})";
    EXPECT_EQ(*request.httpBody, foundation::Data(body.begin(), body.end()));
}

TEST(FirebaseRequestTest, WhatCannotBeWrittenAsJsonOrAddressedIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string root;
        Json record;
    };
    // Non-finite numbers at any depth, invalid UTF-8 in a text, and a root that is empty, has no
    // scheme or uses ftp are all refused; http and https roots are accepted elsewhere in this
    // file.
    const Case cases[] = {
        {"NaN", "https://db.example", Json{{"userCalibrationFactor", nan}}},
        {"nested infinity", "https://db.example", Json{{"series", Json::array({1.0, -inf})}}},
        {"invalid UTF-8", "https://db.example", Json{{"subject", "\xFF"}}},
        {"empty root", "", Json{{"x", 1}}},
        {"root without scheme", "db.example", Json{{"x", 1}}},
        {"root of another scheme", "ftp://db.example", Json{{"x", 1}}},
    };
    for (const auto& c : cases) {
        auto prepared = FirebaseService::request(c.root, "/p", c.record);
        EXPECT_FALSE(prepared.request) << c.what;
        EXPECT_FALSE(prepared.failure.empty()) << c.what;
    }
}

TEST_F(FirebaseServiceTest, TheDiagnosticRecordArrivesAtItsDatedPath) {
    auto& defaults = foundation::UserDefaults::standard();
    // Both values show up in the record: 7 as appOpenCount and "2.0.1" as
    // firstInstalledAppVersion.
    defaults.setInteger("appOpenCount", 7);
    defaults.setString("QZvgiCtQuf", "2.0.1");
    auto outcome = std::make_shared<Outcome>();
    DataCollectionService::shared().diagnostics("Site from App: guides", recordInto(outcome));
    finishUploads();

    const std::string id = DeviceService::identifierForVendor();
    auto requests = database.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].target,
              "/%2Fdebug%2Fios%2FiPhone%2014%20" + id + "%2F2024-05-01T14:03:22.json?print=silent");
    EXPECT_EQ(headerNames(requests[0]), (std::vector<std::string>{"Accept", "Content-Length", "Host"}));
    // Key order is fixed; appVersion comes from the fixture's environment variable, and locale is
    // "N/A" because no AppleLocale is set here.
    const std::string expected =
        R"({"subject":"Site from App: guides","appOpenCount":7,"activeLightSource":"cfl",)"
        R"("isUserCalibrationEnabled":false,"userCalibrationFactor":1.0,"isDiffused":null,"appVersion":"2.3.1X",)"
        R"("firstInstalledAppVersion":"2.0.1","isDiffuserDetectionEnabled":true,"hasCameraPermission":false,)"
        R"("diffuser":"PAP_80","lang":"en","locale":"N/A"})";
    EXPECT_EQ(requests[0].body, expected);
    // The server stores under the decoded key behind its own leading '/', hence the "//".
    EXPECT_EQ(database.stored("//debug/ios/iPhone 14 " + id + "/2024-05-01T14:03:22"), Json::parse(expected));

    // Success means the completion ran with a response and no error.
    ASSERT_TRUE(outcome->called);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->response->statusCode, 204);
}

TEST_F(FirebaseServiceTest, TheDiagnosticRecordReadsTheStateOfTheMoment) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString("AppleLocale", "de_CH");
    Core::shared().isDiffused = false;
    auto record = DataCollectionService::diagnosticRecord("Support");
    // The locale field holds only the region of "de_CH", and firstInstalledAppVersion is "N/A"
    // while its default is unset.
    EXPECT_EQ(record["locale"], "CH");
    EXPECT_EQ(record["isDiffused"], false);
    EXPECT_EQ(record["diffuser"], "PAP_80");
    EXPECT_EQ(record["firstInstalledAppVersion"], "N/A");
    // 13 keys, the same set the diagnostic test expects in its body.
    EXPECT_EQ(record.size(), 13u);
}

TEST_F(FirebaseServiceTest, DatedPathsUseZurichTimeSummerAndWinter) {
    const std::string id = DeviceService::identifierForVendor();
    // Winter is one hour ahead of UTC, so 12:00Z is 13:00, while the July case below is two hours
    // ahead and gives 14:00; datedPath returns the path unencoded.
    setNow(1705320000.0);  // 2024-01-15T12:00:00Z
    EXPECT_EQ(DataCollectionService::datedPath("calibration-data"),
              "/calibration-data/ios/iPhone 14 " + id + "/2024-01-15T13:00:00");
    setNow(1719835200.0);  // 2024-07-01T12:00:00Z
    EXPECT_EQ(DataCollectionService::datedPath("debug"), "/debug/ios/iPhone 14 " + id + "/2024-07-01T14:00:00");
}

TEST_F(FirebaseServiceTest, TwoUploadsWithinASecondShareThePathAndTheSecondWins) {
    DataCollectionService::shared().upload(Json{{"run", 1}}, "calibration-data", nullptr);
    // Waiting here fixes the order in which the two PUTs reach the server.
    ASSERT_TRUE(database.waitForRequests(1));
    // .0 and .9 fall in the same second, so both records get the path ending 14:03:22 and the
    // second PUT replaces the first.
    setNow(1714565002.9);
    DataCollectionService::shared().upload(Json{{"run", 2}}, "calibration-data", nullptr);
    finishUploads();
    auto requests = database.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, requests[1].target);
    ASSERT_EQ(database.stored().size(), 1u);
    EXPECT_EQ(database.stored().begin()->second, (Json{{"run", 2}}));
}

TEST_F(FirebaseServiceTest, CameraPositionsOverwriteOnePathPerDevice) {
    FirebaseService::uploadCameraPosition(12.5, 300);
    ASSERT_TRUE(database.waitForRequests(1));
    FirebaseService::uploadCameraPosition(40, 41.25);
    finishUploads();
    const std::string id = DeviceService::identifierForVendor();
    auto requests = database.requests();
    ASSERT_EQ(requests.size(), 2u);
    // No timestamp in this path, and model and identifier are separate segments, so every upload
    // from one device overwrites the same key.
    EXPECT_EQ(requests[0].target, "/%2Fcamera-positions%2Fios%2FiPhone%2014%2F" + id + ".json?print=silent");
    // The model has a built-in position, so the stored one is a fine adjustment of it.
    EXPECT_EQ(requests[0].body,
              R"json({"x":12.5,"y":300.0,"nativeScale":2.0,"nativeBounds":"(0.0, 0.0, 750.0, 1334.0)","isMicroAdjusted":true})json");
    EXPECT_EQ(requests[1].target, requests[0].target);
    EXPECT_EQ(database.stored("//camera-positions/ios/iPhone 14/" + id),
              Json::parse(R"json({"x":40.0,"y":41.25,"nativeScale":2.0,"nativeBounds":"(0.0, 0.0, 750.0, 1334.0)","isMicroAdjusted":true})json"));
}

TEST_F(FirebaseServiceTest, OnlyAModelWithABuiltInCameraPositionMarksTheRecordMicroAdjusted) {
    struct Case {
        const char* model;
        bool microAdjusted;
    };
    // Only the models marked true get the key, even though every model's record is built the same
    // way.
    for (const auto& c : {Case{"iPhone 14", true}, Case{"iPhone 15", false}, Case{"iPad Pro (11-inch)", true},
                          Case{"iPhone SE (2nd generation)", false}}) {
        device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName(c.model));
        EXPECT_EQ(FirebaseService::cameraPositionRecord(1, 2).contains("isMicroAdjusted"), c.microAdjusted) << c.model;
    }
    device::ModelCatalogue::shared().setCurrent(device::ModelCatalogue::simulator(*device::ModelCatalogue::shared().byDisplayName("iPhone 14")));
    EXPECT_FALSE(FirebaseService::cameraPositionRecord(1, 2).contains("isMicroAdjusted")) << "a simulator has no position";
}

TEST_F(FirebaseServiceTest, ADeviceWithoutIdentifierUploadsUnderNotAvailable) {
    // A data folder that cannot be made (its parent is a file) leaves the device without one.
    std::ofstream(env.directory() / "blocker") << "x";
    // The data directory is put under a file, so it cannot be created and the identifier falls
    // back to "N/A", which encodes as "N%2FA".
    foundation::setDataDirectory(env.directory() / "blocker" / "data");
    EXPECT_EQ(DeviceService::identifierForVendor(), "N/A");
    FirebaseService::uploadCameraPosition(1, 2);
    finishUploads();
    auto requests = database.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/%2Fcamera-positions%2Fios%2FiPhone%2014%2FN%2FA.json?print=silent");
    foundation::setDataDirectory(env.directory() / "data");
}

TEST_F(FirebaseServiceTest, ARecordThatCannotBeEncodedIsNotSentAndIsReported) {
    // A NaN factor makes the diagnostic record unencodable.
    Core::shared().setUserCalibrationFactor(std::numeric_limits<double>::quiet_NaN());
    auto outcome = std::make_shared<Outcome>();
    DataCollectionService::shared().diagnostics("Support", recordInto(outcome));
    finishUploads();
    EXPECT_TRUE(database.requests().empty());
    ASSERT_TRUE(outcome->called);
    ASSERT_TRUE(outcome->error);
    // The completion still runs, with an error and no response, and exactly one crash-report line
    // names the reason.
    EXPECT_FALSE(outcome->response);
    auto lines = analytics::CrashReporter::shared().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not sent: the record cannot be written as JSON"), std::string::npos) << lines[0];
}

TEST_F(FirebaseServiceTest, FailedUploadsChangeNothingAndNeverBlock) {
    // Three failure kinds run at once; none may alter the stored settings or write a crash-report
    // line.
    const auto settingsBefore = env.storedSettings();
    // A server that answers with an error and garbage.
    database.answerWith(500, "<html>\x01\xff");
    auto failed = std::make_shared<Outcome>();
    FirebaseService::put(database.root(), "/a", Json{{"x", 1}}, recordInto(failed));

    // A server that never answers: put returns at once, the main thread goes on.
    test::LoopbackDatabase hanging;
    // The server receives requests but answers none until releaseAnswers.
    hanging.holdAnswers();
    auto held = std::make_shared<Outcome>();
    FirebaseService::put(hanging.root(), "/b", Json{{"x", 2}}, recordInto(held));
    // Reached while the request is still unanswered, so put did not wait for it.
    ASSERT_TRUE(hanging.waitForRequests(1));
    env.advanceBy(1);

    // Nobody listening.
    int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    // With the port left at 0, bind takes a free loopback port; listen is never called, so
    // connecting is refused, and keeping the socket open until the close below keeps the port from
    // being reused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reports which port bind chose.
    socklen_t length = sizeof address;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
    auto refused = std::make_shared<Outcome>();
    FirebaseService::put("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "/c", Json{{"x", 3}},
                         recordInto(refused));

    // The held request is still open here, so this wait has to succeed with it outstanding.
    ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10, 1));
    env.drain();
    ::close(closed);
    EXPECT_EQ(failed->response->statusCode, 500);
    EXPECT_EQ(refused->error->code, URLError::cannotConnectToHost);
    // The other two completions arrived without waiting for the held one, which runs only after
    // its answer is released.
    EXPECT_FALSE(held->called);
    hanging.releaseAnswers();
    finishUploads();
    EXPECT_TRUE(held->called);
    EXPECT_EQ(env.storedSettings(), settingsBefore);
    EXPECT_TRUE(analytics::CrashReporter::shared().lines().empty());
}

}  // namespace
}  // namespace vantelo
