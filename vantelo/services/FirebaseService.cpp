/*
 * Turns a JSON record and a database path into an HTTP PUT against the database's REST interface
 * and hands it to the shared URL session. request checks the base URL and the record, serialises
 * the record and builds the URL through encodedPath. put either starts that request or, when
 * request gives none, writes the reason to the log and the crash reporter and sends an error to
 * the completion. uploadCameraPosition sends the record from cameraPositionRecord this way, with a
 * completion that does nothing.
 */
#include "vantelo/services/FirebaseService.h"

#include <cmath>

#include "platform/analytics/CrashReporter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/Screen.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"

namespace vantelo {
namespace {

// Passed to each request as its timeout interval.
constexpr double kTimeout = 60;  // s
// What is kept of a reply. No caller reads it: a stored record is answered with 204 and no body
// ("print=silent"), a refusal with a line of JSON. A reply past this is no database's, and fails
// the upload at once instead of being held (up to the session's 64 MiB) until it ends.
constexpr std::size_t kMaximumReplyBytes = 16 * 1024;

// Letters, digits and the punctuation a URL host may keep unencoded; every other byte is
// percent-encoded, including '/', '#', '%' and each byte of a multi-byte UTF-8 character.
bool keptByHostSet(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
        case '-': case '.': case ':': case ';': case '=': case '[': case ']': case '_': case '~':
            return true;
        default:
            return false;
    }
}

// Why the record cannot be written as JSON, or none.
std::optional<std::string> unencodable(const FirebaseService::Record& value) {
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        return "the number " + foundation::describe(value.get<double>()) + " has no JSON form";
    }
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (auto reason = unencodable(element)) return reason;
        }
    }
    return std::nullopt;
}

bool isHttpRoot(const std::string& baseURL) {
    return (baseURL.rfind("https://", 0) == 0 && baseURL.size() > 8) ||
           (baseURL.rfind("http://", 0) == 0 && baseURL.size() > 7);
}

}  // namespace

std::string FirebaseService::encodedPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        if (keptByHostSet(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    // Runs on the already percent-encoded text: "/a.b" becomes "%2Fa_b", the '.' having been kept
    // by the host set and replaced here.
    for (char reserved : {'.', '$', '#', '[', ']', '/'}) {
        for (auto& c : encoded) {
            if (c == reserved) c = '_';
        }
    }
    return encoded;
}

std::string FirebaseService::url(const std::string& baseURL, const std::string& path) {
    // A path "/x" gives base + "/%2Fx.json?print=silent".
    return baseURL + "/" + encodedPath(path) + ".json?print=silent";
}

FirebaseService::Prepared FirebaseService::request(const std::string& baseURL, const std::string& path,
                                                   const Record& record) {
    // The base is checked before the record, so a bad base is the reason reported even when the
    // record is bad too.
    if (!isHttpRoot(baseURL)) return {std::nullopt, "the database root \"" + baseURL + "\" is not an http(s) URL"};
    if (auto reason = unencodable(record)) return {std::nullopt, "the record cannot be written as JSON: " + *reason};
    std::string body;
    try {
        // dump throws on text that is not valid UTF-8, which the check above does not look at.
        body = record.dump();
    } catch (const nlohmann::json::exception& error) {
        return {std::nullopt, std::string("the record cannot be written as JSON: ") + error.what()};
    }
    foundation::URLRequest request(url(baseURL, path), foundation::URLRequest::CachePolicy::useProtocolCachePolicy,
                                   kTimeout);
    request.httpMethod = "PUT";
    request.httpBody = foundation::Data(body.begin(), body.end());
    request.maximumResponseBytes = kMaximumReplyBytes;
    return {std::move(request), {}};
}

void FirebaseService::put(const std::string& baseURL, const std::string& path, const Record& record,
                          Completion completion) {
    auto& session = foundation::URLSession::shared();
    auto prepared = request(baseURL, path, record);
    if (!prepared.request) {
        const std::string report = "Upload to " + path + " not sent: " + prepared.failure;
        foundation::log(report);
        analytics::CrashReporter::shared().log(report);
        if (completion) {
            // The error code tells the caller which check failed: badURL for the base, unknown for
            // the record.
            auto code = isHttpRoot(baseURL) ? foundation::URLError::unknown : foundation::URLError::badURL;
            // Delivered asynchronously on the session's delegate queue, the queue a sent request's
            // completion also runs on.
            session.delegateQueue().async([completion, error = foundation::URLError{code, prepared.failure}] {
                completion(std::nullopt, std::nullopt, error);
            });
        }
        return;
    }
    session.dataTask(std::move(*prepared.request), std::move(completion))->resume();
}

FirebaseService::Record FirebaseService::cameraPositionRecord(double x, double y) {
    const auto& screen = ui::Screen::main();
    const auto bounds = screen.nativeBounds();
    Record record;
    record["x"] = x;
    record["y"] = y;
    record["nativeScale"] = screen.nativeScale();
    record["nativeBounds"] = "(" + foundation::describe(bounds.origin.x) + ", " + foundation::describe(bounds.origin.y) +
                             ", " + foundation::describe(bounds.size.width) + ", " +
                             foundation::describe(bounds.size.height) + ")";
    // The key is left out, rather than set to false, when defaultFrontCameraPosition gives
    // nothing.
    if (CameraPosition::defaultFrontCameraPosition()) record["isMicroAdjusted"] = true;
    return record;
}

void FirebaseService::uploadCameraPosition(double x, double y) {
    // The whole path, slashes included, goes through encodedPath, and the empty completion drops
    // the reply.
    put(Configuration::shared().deviceDataDatabaseRoot(),
        "/camera-positions/ios/" + DeviceService::deviceName() + "/" + DeviceService::identifierForVendor(),
        cameraPositionRecord(x, y), [](auto, auto, auto) {});
}

}  // namespace vantelo
