// Text for a one-line message: names and option values come from the user
// and may hold a line break or an escape sequence, which would split the
// line or drive the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quarlo {

// text with each control byte shown escaped: \n, \r, \t, or \xHH.
inline std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace quarlo
