#pragma once
// Blanks around the number texts the pattern file and the address rules read
// leniently.

#include <string_view>

namespace orv {

// Space, tab, line feed, carriage return, form feed or vertical tab.
inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// `s` without its leading and trailing blanks.
inline std::string_view strip_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace orv
