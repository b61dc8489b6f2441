/*
 * Upper-cases each character; the unsigned char cast keeps std::toupper defined for bytes above
 * 127.
 */
#include "platform/bluetooth/UUID.h"

#include <cctype>

namespace bluetooth {

UUID::UUID(std::string_view text) {
    text_.reserve(text.size());
    for (char c : text) text_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

}  // namespace bluetooth
