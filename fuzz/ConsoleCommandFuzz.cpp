// A line of the touch console, as a person or a pipe types it.
// fuzz-sources: app/ConsoleCommand.cpp app/MessageText.cpp
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "app/ConsoleCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using app::ConsoleCommand;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto parsed = ConsoleCommand::parse(line);
    if (const auto* command = std::get_if<ConsoleCommand>(&parsed)) {
        // What performing a command relies on once parsing succeeded.
        using Kind = ConsoleCommand::Kind;
        const bool timed = command->kind == Kind::hold || command->kind == Kind::wait;
        if (timed && !(command->seconds >= 0 && command->seconds <= ConsoleCommand::maximumSeconds)) std::abort();
        if (!std::isfinite(command->dx) || !std::isfinite(command->dy) ||
            std::fabs(command->dx) > ConsoleCommand::maximumDistance || std::fabs(command->dy) > ConsoleCommand::maximumDistance) {
            std::abort();
        }
        if (command->row < 0) std::abort();
        if (command->count < 1 || command->count > ConsoleCommand::maximumTaps || (command->kind != Kind::tap && command->count != 1)) {
            std::abort();
        }
        const bool named = command->kind == Kind::tap || command->kind == Kind::hold || command->kind == Kind::drag ||
                           command->kind == Kind::pick;
        if (named && command->name.empty()) std::abort();
        if (command->kind == Kind::type && command->text.empty()) std::abort();
    } else if (const auto* error = std::get_if<std::string>(&parsed)) {
        // One line: a message never spreads over the terminal or carries control characters.
        if (error->empty()) std::abort();
        for (const char c : *error) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
        }
    }
    return 0;
}
