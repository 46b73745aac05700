#include "text/GbkText.h"

#include <string>
#include <utility>

namespace tovrenic {

std::size_t CharacterBoundaryBefore(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // Lead and trail bytes overlap in GBK, so boundaries are only known counting from the start.
  std::size_t at = 0;
  while (at < limit) {
    const std::size_t step = static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

Text WithCrLfLineEnds(const Text& text) {
  std::string out;
  out.reserve(text.size());
  const std::string_view in = text.view();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r' || in[i] == '\n') {
      if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += in[i];
    }
  }
  return Text(std::move(out));
}

}  // namespace tovrenic
