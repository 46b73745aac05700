#include "report/ReportFolder.h"

#include <string>

namespace tovrenic {

std::string ReportFilePath(const std::string& folder) {
  return folder + "/wx.txt";
}

ReportFolder ChooseReportFolder(const std::string& runDirectory) {
  if (CanCreateFilesIn(runDirectory)) return {runDirectory, true};
  return {DocumentsFolder(), false};
}

}  // namespace tovrenic
