#include "web/RequestFailure.h"

#include <array>
#include <cstddef>

#include "text/TextConversion.h"

namespace tovrenic {
namespace {

struct FailureRow {
  RequestFailure failure;
  const char16_t* text;
};

constexpr std::array kFailureRows = {
    FailureRow{RequestFailure::kNone, u""},
    FailureRow{RequestFailure::kPlatform, u"700 当前系统不支持WinHttp服务!"},
    FailureRow{RequestFailure::kUrl, u"701 解析URL地址失败!"},
    FailureRow{RequestFailure::kSession, u"702 创建WinHttp会话失败!"},
    FailureRow{RequestFailure::kConnection, u"703 创建WinHttp连接失败!"},
    FailureRow{RequestFailure::kRequest, u"704 创建WinHttp请求失败!"},
    FailureRow{RequestFailure::kTimeouts, u"705 设置超时时间失败!"},
    FailureRow{RequestFailure::kCredentials, u"707 设置代理凭证失败!"},
    FailureRow{RequestFailure::kCookies, u"708 禁止自动设置Cookies失败!"},
    FailureRow{RequestFailure::kRedirects, u"709 重定向设置失败!"},
    FailureRow{RequestFailure::kHeaders, u"710 设置协议头失败!"},
    FailureRow{RequestFailure::kSend, u"711 发送请求失败!"},
    FailureRow{RequestFailure::kReceive, u"712 服务器未响应!"},
    FailureRow{RequestFailure::kRead, u"713 读取数据失败!"},
    // Two blanks before the last two characters and a full-width exclamation mark.
    FailureRow{RequestFailure::kCertificates, u"忽略错误/证书错误  失败！"},
};

// Every failure has exactly its own row, so looking a text up by the failure's value is safe.
constexpr bool EveryFailureInItsRow() {
  for (std::size_t i = 0; i < kFailureRows.size(); ++i) {
    if (static_cast<std::size_t>(kFailureRows[i].failure) != i) return false;
  }
  return kFailureRows.size() == static_cast<std::size_t>(RequestFailure::kCertificates) + 1;
}
static_assert(EveryFailureInItsRow(), "one failure text per failure, in the enum's order");

}  // namespace

const Text& FailureText(RequestFailure failure) {
  // The program's texts are GBK; these sources are UTF-8, so the texts are converted once.
  static const auto texts = [] {
    std::array<Text, kFailureRows.size()> converted;
    for (std::size_t i = 0; i < kFailureRows.size(); ++i) {
      converted[i] = Utf16StringToText(kFailureRows[i].text);
    }
    return converted;
  }();
  return texts[static_cast<std::size_t>(failure)];
}

}  // namespace tovrenic
