// Memory that runs out while a request takes a page ends that fetch as a failed read, never the
// program. While a test asks for it, every allocation of a page's size fails, as it does in a full
// 32-bit address space (tests/FailingAllocations.h).

#include <gtest/gtest.h>

#include "tests/TextPrinters.h"

#include <cstddef>
#include <string>
#include <utility>

#include "regex/RegexObject.h"
#include "tests/FailingAllocations.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"
#include "web/RequestPipeline.h"
#include "web/WebRequest.h"

namespace tovrenic {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// While it lives, allocations of a megabyte or more fail.
struct FullAddressSpace {
  FullAddressSpace() { failAllocationsFrom = kMiB; }
  ~FullAddressSpace() { failAllocationsFrom = 0; }
};

// A page of 4 MiB in UTF-8 whose conversion cannot get its memory: the fetch is a failed read
// that keeps the page as it came, unconverted.
TEST(OutOfMemory, AConversionWithoutMemoryKeepsThePageUnconverted) {
  const std::string page = "<meta charset=\"utf-8\">" + std::string(4 * kMiB, 'a');
  WebRequestCall call;
  call.statusText = Text("200 OK");
  RegexObject regex;
  Text result;
  {
    std::string body = page;
    const FullAddressSpace full;
    TakeBody(call, std::move(body), regex, RequestControl(), result);
  }
  EXPECT_EQ(call.failure, RequestFailure::kRead);
  EXPECT_EQ(call.statusText, FailureText(RequestFailure::kRead));
  EXPECT_EQ(result.size(), page.size());
  EXPECT_EQ(call.responseBytes.size(), page.size());

  // With memory, the same page converts and the call stays as it was.
  WebRequestCall plain;
  TakeBody(plain, page, regex, RequestControl(), result);
  EXPECT_EQ(plain.failure, RequestFailure::kNone);
  EXPECT_EQ(result.size(), page.size());
}

// Wherever else in a request memory runs out, the request ends as a failed read with no text,
// and the caller goes on.
TEST(OutOfMemory, APipelineWithoutMemoryIsAFailedRead) {
  WebRequestCall call;
  call.responseBytes = Bytes(std::string("left over"));
  const Text text = RunRequest(call, RequestControl(), true, [](RegexObject&, Text& result) {
    result = Text("part");
    const FullAddressSpace full;
    std::string page;
    page.resize(8 * kMiB);
    return PipelineEnd{};
  });
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(call.failure, RequestFailure::kRead);
  EXPECT_EQ(call.statusText, FailureText(RequestFailure::kRead));
  EXPECT_TRUE(call.responseBytes.empty());
}

}  // namespace
}  // namespace tovrenic
