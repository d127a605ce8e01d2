#pragma once
// Text that came from a request, made safe for one log line: it can neither
// end the line nor write bytes a terminal or a log reader would take for
// something else.
#include <string>
#include <string_view>

namespace ops {

// Printable ASCII and well-formed UTF-8 stay; a backslash, control bytes
// (CR, LF, NUL, ESC, DEL, U+0080-U+009F, ...), the line separators U+2028
// and U+2029 and every byte of a malformed UTF-8 sequence become escapes
// (\\, \r, \n, \t, \xNN, \u2028).
std::string LogText(std::string_view text);

}  // namespace ops
