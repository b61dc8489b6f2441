#pragma once
// The support e-mail, composed from any screen: the body followed by the diagnostic footer, the
// diagnostic record uploaded first (whether or not mail can be sent), then the mail composer
// presented on `controller`; without mail, an alert that offers to copy the support ID.
#include <string>

namespace ui {
class ViewController;
}

namespace vantelo {

// `subject` loses its control characters (line breaks included) before it reaches the composer
// or the diagnostic record: a subject is one line. `body` is an HTML fragment, may be empty.
void sendEmail(ui::ViewController& controller, const std::string& recipient, const std::string& subject,
               const std::string& body);

// `text` without C0 and C1 control characters, DEL and the Unicode line and paragraph separators.
std::string withoutControlCharacters(const std::string& text);

}  // namespace vantelo
