#pragma once

// The click routines of the two outputs in the Win32 window (预览's is the one every front end
// shares), and its notices. Each reads the panels at the moment of the click and keeps nothing.

#include <string>
#include <vector>

#include "text/Text.h"
#include "win32/MainWindow.h"
#include "window/ReportSteps.h"  // PreviewDailyMessage

namespace tovrenic::win32 {

void WriteReportFile(const MainWindow& window);
void CopyReport(const MainWindow& window);

// A notice: a message box with no owner window, the caption "信息：", the text and one OK
// button, no icon, modal for the whole program; it returns once the user dismissed it.
void ShowNotice(const std::u16string& text);

// Test hook: the notices that follow are not shown but recorded, oldest first, until the hook
// is turned off again.
void RecordNoticesForTesting(bool record);
std::vector<std::u16string> TakeRecordedNotices();

}  // namespace tovrenic::win32
