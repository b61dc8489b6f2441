#pragma once
// The maker's site on loopback for the guide tests: every guide page in English and German with
// a style sheet, an image and a script, and the configuration pointed at it. Declare it before
// the test environment, which reads the configuration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/URLSession.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/web/LoopbackSite.h"
#include "vantelo/guides/Guide.h"
#include "vantelo/guides/WebArchiveService.h"

namespace vantelo::test {

struct GuideSite {
    GuideSite() {
        site.set("/css/guide.css", {200, "text/css", "body { background: url(/img/bg.png) }"});
        site.set("/img/bg.png", {200, "image/png", "bg"});
        site.set("/img/photo.png", {200, "image/png", "photo"});
        site.set("/js/guide.js", {200, "application/javascript", "vanteloAppInit()"});
        for (Guide guide : allGuides) {
            for (const char* segment : {resource(guide).english, resource(guide).german}) {
                if (!segment) continue;
                const std::string path =
                    std::string(guide == Guide::GUIDE_OVERVIEW ? "" : "/guides") + "/" + segment + "/";
                site.setHtml(path, page(segment));
            }
        }
    }

    static std::string page(const std::string& title) {
        return "<html><head><title>" + title +
               "</title><link rel=\"stylesheet\" href=\"/css/guide.css\"><script src=\"/js/guide.js\"></script>"
               "</head><body><img src=\"/img/photo.png\"><a href=\"/guides/common-mistakes/\">mistakes</a></body></html>";
    }

    LoopbackSite site;
    ScopedEnvironmentVariable root{"VANTELO_SITE_MAKER_ROOT", site.root()};
    ScopedEnvironmentVariable version{"VANTELO_APP_VERSION", "1.5.0"};
    ScopedEnvironmentVariable videoHost{"VANTELO_GUIDES_IGNORED_VIDEO_HOST", "videos.example"};
};

// Lets the transfers of the URL session and their completions run until nothing is left to do:
// each round waits (bounded) for the transfers under way, then runs their completions, which may
// start more (a page's resources, the next guides of a refresh), until no transfer runs and no
// archive is being built. A site that holds its answers must be released first.
inline void settleTransfers(TestEnvironment& env, int rounds = 100) {
    for (int round = 0; round < rounds; ++round) {
        foundation::URLSession::shared().waitUntilIdle(10);
        env.drain();
        if (foundation::URLSession::shared().runningTaskCount() == 0 && WebArchiveService::shared().buildsUnderWay() == 0) {
            return;
        }
    }
    ADD_FAILURE() << "transfers still under way";
}

}  // namespace vantelo::test
