#pragma once
#include <string>

namespace vantelo {

// One row of a picker: a key that identifies it and the title it shows.
class Pickable {
public:
    virtual ~Pickable() = default;
    virtual const std::string& pickerKey() const = 0;
    virtual const std::string& pickerTitle() const = 0;

protected:
    Pickable() = default;
    Pickable(const Pickable&) = default;
    Pickable& operator=(const Pickable&) = default;
};

}  // namespace vantelo
