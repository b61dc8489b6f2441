#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLSession.h"

namespace vantelo {

// Writes records to the realtime database over its REST interface: one JSON object per HTTP PUT,
// sent and forgotten. The completion receives what the URL session delivers, on the session's
// queue; nothing here looks at it.
class FirebaseService {
public:
    using Record = nlohmann::ordered_json;
    using Completion = foundation::URLSession::CompletionHandler;

    FirebaseService() = delete;

    // Starts the PUT of `record` at `path` (beginning with "/") under `baseURL` and returns at
    // once. A record that cannot be written as JSON (a number that is not finite, a text that is
    // not UTF-8) and a base that is not an http(s) URL are not sent: the failure is reported in
    // the crash reporter's log and the completion receives the error. The reply is not read: at
    // most 16 KiB of it is kept, and a longer one fails with dataLengthExceedsMaximum.
    static void put(const std::string& baseURL, const std::string& path, const Record& record, Completion completion);
    // Puts the camera-position record at "/camera-positions/ios/" + device name + "/" + vendor
    // identifier.
    static void uploadCameraPosition(double x, double y);

    // The path as a database key: percent-encoded with the URL-host set, then ".", "$", "#",
    // "[", "]" and "/" replaced by "_".
    static std::string encodedPath(const std::string& path);
    // baseURL + "/" + encodedPath(path) + ".json?print=silent".
    static std::string url(const std::string& baseURL, const std::string& path);
    // The request `put` starts, or why there is none.
    struct Prepared {
        std::optional<foundation::URLRequest> request;
        std::string failure;
    };
    static Prepared request(const std::string& baseURL, const std::string& path, const Record& record);

    // x, y, the main screen's native scale and bounds, and "isMicroAdjusted" when the model has a
    // built-in front-camera position.
    static Record cameraPositionRecord(double x, double y);
};

}  // namespace vantelo
