#pragma once

#include <string>

#include "text/Text.h"
#include "window/ReportSteps.h"  // PreviewDailyMessage

namespace tovrenic {

class MainWindow;

// The click routines of the two outputs (预览's is the one every front end shares). Each reads the
// panels at the moment of the click and keeps nothing.
Text BuildReportText(const MainWindow& window);
void WriteReportFile(const MainWindow& window);
void CopyReport(const MainWindow& window);

// A notice of the window's own words, shown until the user dismisses it.
void ShowTextNotice(const std::u16string& text);

// The MIME type under which the clipboard also carries the report's exact GBK bytes.
inline constexpr char kGbkTextMimeType[] = "text/plain;charset=GBK";

}  // namespace tovrenic
