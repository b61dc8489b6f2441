#pragma once
// Fills a localised format text with arguments without handing it to printf: "%@" and "%d"
// take the next argument, "%1$@" a numbered one, "%%" is a percent sign; a placeholder without an
// argument is left empty. A translation can never read memory that was not passed.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

using FormatArgument = std::variant<std::string, std::int64_t, double>;

std::string formatString(std::string_view format, const std::vector<FormatArgument>& arguments);

}  // namespace foundation
