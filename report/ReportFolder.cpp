#include "report/ReportFolder.h"

#include <string>

namespace tovrenic {

ReportFolder ChooseReportFolder(const std::string& runDirectory) {
  if (CanCreateFilesIn(runDirectory)) return {runDirectory, true};
  return {DocumentsFolder(), false};
}

}  // namespace tovrenic
