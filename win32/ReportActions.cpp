#include "win32/ReportActions.h"

#include <cstring>
#include <utility>

#include "scrapers/Briefing.h"
#include "text/TextConversion.h"
#include "window/Notices.h"
#include "window/ReportSteps.h"

namespace tovrenic::win32 {
namespace {

bool recording = false;
std::vector<std::u16string> recorded;

// Copies bytes into a new movable, zero-initialised global memory block for the clipboard;
// null when there is no memory.
HGLOBAL ClipboardBlock(const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) return nullptr;
  void* at = GlobalLock(block);
  if (at == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(at, bytes, size);
  GlobalUnlock(block);
  return block;
}

}  // namespace

void ShowNotice(const std::u16string& text) {
  if (recording) {
    recorded.push_back(text);
    return;
  }
  MessageBoxW(nullptr, WideFromUtf16(text).c_str(), WideFromUtf16(kNoticeCaption).c_str(),
              MB_OK | MB_TASKMODAL);
}

void RecordNoticesForTesting(bool record) {
  recording = record;
}

std::vector<std::u16string> TakeRecordedNotices() {
  return std::exchange(recorded, {});
}

void WriteReportFile(const MainWindow& window) {
  ShowNotice(WriteReport(window.panels(), [](const std::string& path) {
    const std::wstring wide = Wide(path);
    return std::u16string(wide.begin(), wide.end());
  }));
}

// The report's GBK bytes as CF_TEXT, each followed by its terminating zero, and as
// CF_UNICODETEXT, so that a program that asks for either gets the same text.
void CopyReport(const MainWindow& window) {
  const Text report = JoinReport(window.panels());
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  if (HGLOBAL text = ClipboardBlock(report.data(), report.size() + 1)) {
    if (SetClipboardData(CF_TEXT, text) == nullptr) GlobalFree(text);
  }
  const std::u16string units = TextToUtf16String(report);
  if (HGLOBAL unicode = ClipboardBlock(units.c_str(), (units.size() + 1) * sizeof(char16_t))) {
    if (SetClipboardData(CF_UNICODETEXT, unicode) == nullptr) GlobalFree(unicode);
  }
  CloseClipboard();
}

}  // namespace tovrenic::win32
