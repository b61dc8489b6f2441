#pragma once
// A Bluetooth UUID. Its text is kept in upper case, as the phone reports it, whatever case it was
// made from (Linux stacks report lower case), so that texts compare as the application expects.
#include <string>
#include <string_view>

namespace bluetooth {

class UUID {
public:
    explicit UUID(std::string_view text);
    const std::string& uuidString() const { return text_; }
    bool operator==(const UUID& other) const = default;

private:
    std::string text_;
};

}  // namespace bluetooth
