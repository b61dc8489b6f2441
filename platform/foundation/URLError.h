#pragma once
// Why a transfer failed, with the platform's URL-loading error codes (an answer with an error
// status is not a failure: it arrives as a response).
#include <string>

namespace foundation {

struct URLError {
    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        cannotDecodeContentData = -1016,
        cannotParseResponse = -1017,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
    };

    Code code = unknown;
    std::string description;  // what went wrong, for the log

    // The printed form: `Error Domain=NSURLErrorDomain Code=-1004 "…"`.
    std::string printed() const;
    // For a person: what kind of failure, in a few words, then the description ("timed out:
    // Operation timed out after 60000 milliseconds …", "too many redirects: …").
    std::string explained() const;
    bool operator==(const URLError&) const = default;
};

}  // namespace foundation
