#include "web/ResponseDecoding.h"

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/TextPrimitives.h"
#include "web/CharsetConversion.h"

namespace tovrenic {
namespace {

// "<meta", lazily up to the first "charset=", at most one non-word character (a quote, say),
// then the declared name. Run with the default options: case ignored, so META and CHARSET match;
// "." stops at a line feed, so both halves must stand on one line.
constexpr const char* kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

// Only the head of the page is searched; a declaration crossing this border is seen cut short.
constexpr int kDeclarationWindow = 1024;

bool TakenAsGbk(const Text& charset) {
  // Exact names only: "GBK" and "GB2312" in upper case are converted (to the same bytes).
  return charset == Text("gbk") || charset == Text("gb2312");
}

}  // namespace

Text DecodeResponseBody(const Bytes& body, RegexObject& regex, const RequestControl& control,
                        bool* outOfMemory) {
  // The text before the first zero byte is what comes back unless the page is converted. Its
  // first 1024 bytes are the bytes before the first zero among the body's first 1024, so the
  // whole text is copied only when it is the result.
  const Text subject = TextFromBytes(BytesLeft(body, kDeclarationWindow));
  if (!regex.Create(Text(kCharsetPattern), subject)) return TextFromBytes(body);

  std::optional<Text> converted;
  const Text charset = regex.SubMatchText(1, 1);
  if (!charset.empty() && !TakenAsGbk(charset)) {
    try {
      converted = ConvertToGbk(body, charset);
    } catch (const std::bad_alloc&) {
      if (outOfMemory != nullptr) *outOfMemory = true;
    }
  }

  // The request routine checks for give-up on its way out, not here.
  control.HandlePendingMessages();
  return converted ? std::move(*converted) : TextFromBytes(body);
}

}  // namespace tovrenic
