#pragma once

// What the request routine's tests share: the failure texts, the default header lines as they
// go out, builders for calls and scripted answers, and a fixture that leaves the routine's
// global hooks as it found them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/TextPrinters.h"
#include "text/TextConversion.h"
#include "web/WebRequest.h"

namespace tovrenic::webtest {

using Clock = std::chrono::steady_clock;

// The failure texts as GBK bytes.
inline const Text kFailedUrl = Gbk(u"701 解析URL地址失败!");
inline const Text kFailedHeaders = Gbk(u"710 设置协议头失败!");
inline const Text kFailedSend = Gbk(u"711 发送请求失败!");
inline const Text kFailedReceive = Gbk(u"712 服务器未响应!");
inline const Text kFailedRead = Gbk(u"713 读取数据失败!");

// The default header block of a GET, each line with its CR LF, as it stands on the wire after
// the Host line.
inline const std::string kDefaultLines =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: gbk, GB2312\r\n"
    "Accept-Language: zh-cn\r\n"
    "Cache-Control: no-cache\r\n";

inline WebRequestCall Call(const std::string& url) {
  WebRequestCall call;
  call.url = Text(url);
  return call;
}

// Marks every out-parameter, so that a test sees which ones a call wrote.
inline void MarkOutFields(WebRequestCall& call) {
  call.responseHeaders = "headers before";
  call.redirectLocation = "location before";
  call.responseBytes = Bytes(std::string_view("bytes before"));
  call.receivedCookies = "before=1";
  call.statusText = "status before";
}

inline void ExpectOutFieldsUnwritten(const WebRequestCall& call) {
  EXPECT_EQ(call.responseHeaders, Text("headers before"));
  EXPECT_EQ(call.redirectLocation, Text("location before"));
  EXPECT_EQ(call.responseBytes, Bytes(std::string_view("bytes before")));
  EXPECT_EQ(call.receivedCookies, Text("before=1"));
}

// A whole answer: status line, the given header lines, Content-Length, the body.
inline std::string Response(std::string_view status, std::string_view headers,
                            std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

inline std::string HostLine(int port) {
  return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

inline int Occurrences(std::string_view text, std::string_view needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

inline std::string FirstLine(const std::string& request) {
  return request.substr(0, request.find("\r\n"));
}

inline std::string BodyOf(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class WebRequestTest : public ::testing::Test {};

}  // namespace tovrenic::webtest
