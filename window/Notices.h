#pragma once

// The window's words that every front end shows alike: the title, the notices' caption and
// texts, and what "生成文本" says of the report file it wrote or could not write.

#include <string>

#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "scrapers/Briefing.h"
#include "text/Text.h"

namespace tovrenic {

// The address shown in the title bar after the program's name.
inline constexpr char16_t kProjectAddress[] = u"https://tovrenic.example.org";
// "Tovrenic", two blanks, the address.
std::u16string WindowTitle();

inline constexpr char16_t kNoticeCaption[] = u"信息：";
inline constexpr char16_t kNoticeButton[] = u"确定";
inline constexpr char16_t kPlaceholderNotice[] = u"待添加";

// The notice after "生成文本": "生成成功" when the file went to the run directory, where the note
// under the button tells the user to look; with the path on a second line when it went to the
// documents folder instead; "生成失败：" with the path and the reason when it was not written.
// shownPath is the path as the user reads it.
std::u16string ReportNotice(const ReportFolder& folder, const std::u16string& shownPath,
                            const WriteOutcome& outcome);

// The notice after a query none of whose fetches got an answer at all (the network down, the site
// gone): the frame it wrote is empty, and this says which site did not answer and the failure
// text, "天气网没有回应：711 发送请求失败!".
std::u16string NoAnswerNotice(Panel panel, const Text& failureText);

}  // namespace tovrenic
