/*
 * Renders a URL error two ways: as the platform's printed error line with its domain and numeric
 * code, and as a short phrase for the kind of failure followed by the description.
 */
#include "platform/foundation/URLError.h"

namespace foundation {

std::string URLError::printed() const {
    return "Error Domain=NSURLErrorDomain Code=" + std::to_string(static_cast<int>(code)) + " \"" + description +
           "\"";
}

std::string URLError::explained() const {
    const char* kind = "failed";
    // A code with no case here, unknown included, keeps the phrase "failed".
    switch (code) {
        case unknown: break;
        case cancelled: kind = "cancelled"; break;
        case badURL:
        case unsupportedURL: kind = "bad address"; break;
        case timedOut: kind = "timed out"; break;
        case cannotFindHost: kind = "host not found"; break;
        case cannotConnectToHost: kind = "cannot connect"; break;
        case networkConnectionLost: kind = "connection lost"; break;
        case httpTooManyRedirects: kind = "too many redirects"; break;
        case notConnectedToInternet: kind = "offline"; break;
        case cannotDecodeContentData: kind = "reply not decodable"; break;
        case cannotParseResponse: kind = "reply not readable"; break;
        case dataLengthExceedsMaximum: kind = "too large"; break;
        case secureConnectionFailed: kind = "secure connection failed"; break;
        case serverCertificateUntrusted: kind = "certificate refused"; break;
    }
    // With an empty description only the phrase is returned, such as "timed out".
    return description.empty() ? kind : std::string(kind) + ": " + description;
}

}  // namespace foundation
