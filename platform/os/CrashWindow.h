#pragma once
// The windows of the crash report: a box with the report's text and buttons
// of its own labels ("Close Now", "Send Report", ...). The platform's other
// boxes offer only the fixed answers of a message box, and after a crash the
// display and widgets are not to be trusted, so this one stands apart.
//
// Headless (see MessageBox.h) the box goes to the message-box sink as an OK
// box (one button), OK/Cancel (two) or Yes/No/Cancel (three), and the answer
// is taken back as the button in that place.
#include <string>
#include <vector>

namespace Vorn::Platform
{

// Shows the box and returns the index of the button pressed; the last
// button is the escape answer.
int ShowCrashChoiceBox(const std::string& theCaption, const std::string& theText,
                       const std::vector<std::string>& theButtons);

} // namespace Vorn::Platform
