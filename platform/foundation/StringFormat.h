#pragma once
// Fills a localised format text with arguments without handing it to printf: "%@" and "%d"
// take the next argument, "%1$@" a numbered one, "%%" is a percent sign; a placeholder without an
// argument is left empty. A translation can never read memory that was not passed, and no text
// ends the program: a position beyond the arguments (however many digits it has) leaves the
// placeholder empty, a precision above 100 counts as 100, and "%d" of a double shows its whole
// part (1e300 as its 301 digits; NaN and infinities as "nan", "inf", "-inf").
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

using FormatArgument = std::variant<std::string, std::int64_t, double>;

std::string formatString(std::string_view format, const std::vector<FormatArgument>& arguments);

}  // namespace foundation
