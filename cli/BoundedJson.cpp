/*
 * Checks bracket nesting in one pass and stops as soon as a level exceeds depth. Quoted strings
 * are stepped over, along with the character after each backslash, and a closer at level zero is
 * ignored.
 */
#include "cli/BoundedJson.h"

namespace tovrenic {

bool JsonNestsWithin(std::string_view text, int depth) {
  int level = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++level > depth) return false;
    } else if ((c == ']' || c == '}') && level > 0) {
      --level;
    }
  }
  return true;
}

}  // namespace tovrenic
