#pragma once

// Where the window writes wx.txt. Written once per system where it differs:
// ReportFolderPosix.cpp, ReportFolderWindows.cpp.

#include <string>

namespace tovrenic {

struct ReportFolder {
  std::string path;            // without a trailing separator
  bool isRunDirectory = true;  // false: the user's documents folder stands in for it
};

// Where the report file goes in folder: folder followed by "/wx.txt" ("\\wx.txt" on Windows).
std::string ReportFilePath(const std::string& folder);

// The run directory when the user may create files in it (a portable copy, the build folder);
// otherwise, as for a program installed in a system folder, the user's documents folder.
ReportFolder ChooseReportFolder(const std::string& runDirectory);

// Whether the process may create files in folder.
bool CanCreateFilesIn(const std::string& folder);

// The user's documents folder. On Linux the one the desktop's user-dirs.dirs names (what
// `xdg-user-dir DOCUMENTS` prints), or the home folder when it names none or names a folder
// that does not exist.
std::string DocumentsFolder();

}  // namespace tovrenic
