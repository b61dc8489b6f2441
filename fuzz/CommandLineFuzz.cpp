// The program's command line: the input is the argument list, arguments separated by NUL bytes.
// fuzz-sources: app/ProgramOptions.cpp app/ConsoleCommand.cpp app/MessageText.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "app/ProgramOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    const auto parsed = app::ProgramOptions::parse(arguments);
    if (const auto* options = std::get_if<app::ProgramOptions>(&parsed)) {
        // What the rest of the program relies on once parsing succeeded.
        if (options->seconds && (*options->seconds < 1 || *options->seconds > app::ProgramOptions::maximumSeconds)) {
            std::abort();
        }
        if (options->framesFile && options->framesFile->empty()) std::abort();
        if (options->deviceName && options->deviceName->empty()) std::abort();
    } else if (std::get<std::string>(parsed).empty()) {
        std::abort();  // an error must say what is wrong
    }
    return 0;
}
