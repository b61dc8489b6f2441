#pragma once
#include <optional>
#include <string>

namespace ui {

// The general pasteboard (copy and paste).
class Pasteboard {
public:
    static Pasteboard& general();

    std::optional<std::string> string() const { return string_; }
    void setString(std::optional<std::string> text) { string_ = std::move(text); }

private:
    std::optional<std::string> string_;
};

}  // namespace ui
