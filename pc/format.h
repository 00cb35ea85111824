// printf-style formatting into a string of whatever length it needs, for the
// C runtime's formatted output and the machine's fault reports.
#pragma once

#include <cstdarg>
#include <string>

namespace pc {

// Formats into `text` (leaving `args` for the caller to end) and returns what
// vsnprintf returns: the length, or a negative value on an encoding error.
int formatText(std::string& text, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

}  // namespace pc
