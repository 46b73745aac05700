/*
 * Writes the three panels' joined report through WriteFileReplacing to the file path in the folder
 * chosen from the run directory, then turns the outcome and the displayed path into the user's
 * notice.
 */
#include "window/ReportSteps.h"

#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "report/RunDirectory.h"
#include "window/Notices.h"

namespace tovrenic {

std::u16string WriteReport(const Briefing& panels,
                           std::u16string (*shownPath)(const std::string& path)) {
  const ReportFolder folder = ChooseReportFolder(RunDirectory::Path());
  const std::string path = ReportFilePath(folder.path);
  const WriteOutcome outcome = WriteFileReplacing(path, JoinReport(panels).str());
  return ReportNotice(folder, shownPath(path), outcome);
}

}  // namespace tovrenic
