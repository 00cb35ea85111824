// The manual page, made from the usage text that --help prints, so that the
// options, the keys and the exit statuses are written in one place.
#pragma once

#include <string>
#include <string_view>

namespace packaging {

// The usage text is read by these conventions:
//   "Usage: SYNOPSIS" and the lines after it up to a blank line: the summary;
//   a line "Heading:" and the indented entries below it: a group, a
//     subsection of OPTIONS when its entries are options ("-..."), else a
//     section of its own (an exit-status table, say);
//   an entry: "  TERM  description", further lines indented deeper go on
//     with the description;
//   a paragraph starting "Label: text": a section named Label;
//   any other paragraph: more text in the section before it.
// `page` is the hand-written rest of the page in roff, with @VERSION@,
// @SYNOPSIS@, @SUMMARY@ and @SECTIONS@ where the usage text's parts go.
std::string manualPage(std::string_view usage, std::string_view page, std::string_view version);

// Text escaped for roff: minus signs and backslashes, and a leading control character.
std::string roffText(std::string_view text);

}  // namespace packaging
