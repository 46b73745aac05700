// Every platform's reply judging on raw bytes: whatever a robot answers (JSON nested without end,
// escape codes, a code of any size, the URL quoted), the verdict's reason is bounded, holds no
// control character and no piece of the secrets, and nothing recurses or copies past a bound.
//
// Input: a format byte (which of the table's formats judges), two bytes of status code, the
// response headers up to a zero byte, then the body (zero bytes included).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/Destination.h"
#include "cli/Platforms.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr char kKey[] = "0a1b2c3d4e5f6a7b8c9d";
constexpr char kSecret[] = "SECfuzz-secret-1234";

std::vector<std::string> Formats() {
  std::vector<std::string> formats;
  for (const tovrenic::Platform* platform : tovrenic::Platforms()) {
    for (const tovrenic::Shape& shape : platform->shapes) {
      formats.emplace_back(shape.format.ends_with(':') ? std::string(shape.format) + "t.json"
                                                       : std::string(shape.format));
    }
  }
  return formats;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tovrenic;
  using namespace tovrenic::fuzz;
  static const std::vector<std::string> formats = Formats();
  FuzzInput input(data, size);
  const std::string& format = formats[input.Byte() % formats.size()];
  const int status = static_cast<std::uint16_t>(input.Integer()) % 700;
  const std::string headers = input.Field();
  const std::string body = input.Rest();

  const Destination destination = MakeDestination(
      std::string("https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=") + kKey, format, kSecret);
  SecretList secrets;
  secrets.AddUrl(destination.url, destination.platform);
  secrets.Add(kSecret);
  WebRequestCall call;
  call.statusCode = status;
  call.statusText = Text(std::to_string(status) + " Fuzzed");
  call.responseHeaders = Text("HTTP/1.1 " + std::to_string(status) + " Fuzzed\r\n" + headers);
  call.responseBytes = Bytes(body);
  const PostVerdict verdict = JudgeReply(destination, call, secrets);

  if (verdict.reason.size() > 1000) Fail("a reason of " + std::to_string(verdict.reason.size()));
  for (const char c : verdict.reason) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) Fail("a control character in " + Printable(verdict.reason));
  }
  for (const std::string& secret : {std::string(kKey), std::string(kSecret)}) {
    for (std::size_t at = 0; at + 8 <= secret.size(); ++at) {
      if (verdict.reason.find(secret.substr(at, 8)) != std::string::npos) {
        Fail("a piece of a secret in " + Printable(verdict.reason));
      }
    }
  }
  if (verdict.delivered && (verdict.retry || verdict.rateLimited)) Fail("delivered and not");
  // The same bytes as a template: refused or taken, never a crash.
  (void)TemplateProblem(body);
  return 0;
}
