#pragma once
// Which language the device prefers and which one the application runs in. Both are fixed for
// the run: a language chosen in the picker applies from the next launch.
//
// Created on first use of `shared()`, once, safely from any thread (the guide cache may touch it
// first from the network monitor's queue).
#include <string>

#include "vantelo/services/Language.h"

namespace vantelo {

class LocaleService {
public:
    static LocaleService& shared();

    // Reads the languages from the standard settings and the main bundle (see shared()).
    LocaleService();
    LocaleService(const LocaleService&) = delete;
    LocaleService& operator=(const LocaleService&) = delete;

    // The first of the device's preferred languages, without this application's override, as the
    // platform names it (possibly with a region: "de-CH"). "en" when the device names none.
    const std::string& deviceLanguage() const { return deviceLanguage_; }
    // The language the interface runs in.
    const Language& appLanguage() const { return appLanguage_; }

private:
    std::string deviceLanguage_;
    Language appLanguage_;
};

}  // namespace vantelo
