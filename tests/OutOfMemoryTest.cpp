// Memory that runs out while a request takes a page ends that fetch as a failed read, never the
// program. This test program replaces the global operator new so that, while a test asks for it,
// every allocation of a page's size fails as it does in a full 32-bit address space.

#include <gtest/gtest.h>

#include "tests/TextPrinters.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "regex/RegexObject.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"
#include "web/RequestPipeline.h"
#include "web/WebRequest.h"

namespace {

// Allocations of at least this many bytes fail while it is not 0; on this thread only.
thread_local std::size_t failFrom = 0;

}  // namespace

// GCC takes the frees below, inlined where its own new allocated, for a mismatch: they are the
// pair of the allocations above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (failFrom != 0 && size >= failFrom) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failFrom != 0 && size >= failFrom) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace tovrenic {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// While it lives, allocations of a megabyte or more fail.
struct FullAddressSpace {
  FullAddressSpace() { failFrom = kMiB; }
  ~FullAddressSpace() { failFrom = 0; }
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
