// Replacing the report file on Windows: the file whole or not at all, through a temporary file
// that never stays behind; the run directory from the executable's own path; the report's path
// with a backslash. Under Wine, the rights of a folder are the Linux ones behind it: a folder the
// user may not write to is not tried here (the tests run as root), only the read-only attribute.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/ExecutableDirectory.h"
#include "report/ReportFile.h"
#include "report/ReportFolder.h"

namespace tovrenic {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(std::filesystem::path(Wide(path)), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(Wide(path)), std::ios::binary) << bytes;
}

// A folder of its own under the system's temporary folder, with a Chinese name, removed after.
class ReportFileOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"tovrenic-test-\u62a5\u544a-" +
              std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, folder_.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder_.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    utf8.pop_back();
    dir_ = utf8;
    path_ = ReportFilePath(dir_);
  }
  void TearDown() override {
    for (const std::wstring& name : Names()) {
      const std::wstring file = folder_ + L"\\" + name;
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(file.c_str())) RemoveDirectoryW(file.c_str());
    }
    RemoveDirectoryW(folder_.c_str());
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  std::wstring folder_;
  std::string dir_;
  std::string path_;
};

TEST_F(ReportFileOnWindows, ReplacesALongerFileWithExactlyTheNewBytes) {
  EXPECT_EQ(path_.substr(path_.size() - 7), "\\wx.txt");
  WriteRaw(path_, std::string(5000, 'x'));
  const std::string report("\xCA\xAF\xBC\xD2\xD7\xAF\xD4\xE7\xB1\xA8\r\n\0z", 14);
  const WriteOutcome outcome = WriteFileReplacing(path_, report);
  EXPECT_TRUE(outcome.written) << outcome.reason;
  EXPECT_EQ(ReadAll(path_), report);
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"wx.txt"});  // no temporary file left
  EXPECT_TRUE(WriteFileReplacing(path_, "").written);
  EXPECT_EQ(ReadAll(path_), "");
}

// Each of these leaves what was there untouched, says why, and leaves no temporary file.
TEST_F(ReportFileOnWindows, FailuresLeaveThePreviousContentWhole) {
  WriteRaw(path_, "old report");
  SetFileAttributesW(Wide(path_).c_str(), FILE_ATTRIBUTE_READONLY);
  WriteOutcome outcome = WriteFileReplacing(path_, "new report");
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.failure, WriteFailure::ReadOnlyFile);
  EXPECT_EQ(ReadAll(path_), "old report");
  SetFileAttributesW(Wide(path_).c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(Wide(path_).c_str());

  CreateDirectoryW(Wide(path_).c_str(), nullptr);
  outcome = WriteFileReplacing(path_, "new report");
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.failure, WriteFailure::IsDirectory);
  RemoveDirectoryW(Wide(path_).c_str());

  outcome = WriteFileReplacing(dir_ + "\\missing\\wx.txt", "new report");
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.failure, WriteFailure::NoSuchFolder);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_TRUE(Names().empty());
}

// What a killed write left behind is removed by the next write once it is an hour old.
TEST_F(ReportFileOnWindows, LeftoversOfKilledWritesAreRemovedOnceAnHourOld) {
  const auto make = [this](const std::wstring& name, int minutes) {
    const std::wstring file = folder_ + L"\\" + name;
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart -= static_cast<unsigned long long>(minutes) * 60 * 10'000'000ULL;
    FILETIME then{ticks.LowPart, ticks.HighPart};
    SetFileTime(handle, nullptr, nullptr, &then);
    CloseHandle(handle);
  };
  const std::wstring prefix = Wide(kTemporaryPrefix);
  make(prefix + L"stale", 61);
  make(prefix + L"fresh", 50);
  make(L"wx.txt.other", 600);
  ASSERT_TRUE(WriteFileReplacing(path_, "report").written);
  std::vector<std::wstring> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{prefix + L"fresh", L"wx.txt", L"wx.txt.other"}));
}

// The folder of the running executable, without a trailing backslash; and the current directory
// follows it.
TEST(RunDirectoryOnWindows, IsTheExecutablesFolder) {
  wchar_t module[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring expected(module, n);
  expected.resize(expected.find_last_of(L'\\'));
  const std::string folder = ExecutableDirectory();
  EXPECT_EQ(Wide(folder), expected);
  EXPECT_NE(folder.back(), '\\');
  ChangeCurrentDirectory(folder);
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current), expected);
}

}  // namespace
}  // namespace tovrenic
