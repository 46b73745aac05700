#include "window/Notices.h"

#include <utility>

#include "text/TextConversion.h"

namespace tovrenic {
namespace {

// Why the report file was not written, in the program's language. The system's own messages
// would need its language and message catalogue, which a plain installation often lacks; these
// few cases are the ones a user meets.
std::u16string FailureReason(const WriteOutcome& outcome) {
  static const std::pair<WriteFailure, const char16_t*> kReasons[] = {
      {WriteFailure::PermissionDenied, u"没有写入权限"},
      {WriteFailure::ReadOnlyFile, u"文件为只读"},
      {WriteFailure::ReadOnlyFileSystem, u"所在磁盘为只读"},
      {WriteFailure::NoSpace, u"磁盘空间不足"},
      {WriteFailure::IsDirectory, u"已有同名文件夹"},
      {WriteFailure::NoSuchFolder, u"所在文件夹不存在"},
  };
  for (const auto& [failure, reason] : kReasons) {
    if (failure == outcome.failure) return reason;
  }
  const std::string number = std::to_string(outcome.errorNumber);
  return u"写入出错（错误号 " + std::u16string(number.begin(), number.end()) + u"）";
}

}  // namespace

std::u16string WindowTitle() {
  return std::u16string(u"Tovrenic  ") + kProjectAddress;
}

std::u16string ReportNotice(const ReportFolder& folder, const std::u16string& shownPath,
                            const WriteOutcome& outcome) {
  if (!outcome.written) return u"生成失败：" + shownPath + u"\n" + FailureReason(outcome);
  if (folder.isRunDirectory) return u"生成成功";
  return u"生成成功\n" + shownPath;
}

std::u16string NoAnswerNotice(Panel panel, const Text& failureText) {
  const char16_t* site = panel == Panel::Weather ? u"天气网" : u"百度新闻";
  return std::u16string(site) + u"没有回应：" + TextToUtf16String(failureText) +
         u"\n面板中只有空的框架，请检查网络后再试。";
}

}  // namespace tovrenic
