// The documents folder and the right to create files, on Windows.

#include <string>

#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "report/WidePaths.h"  // windows.h

#include <knownfolders.h>
#include <shlobj.h>

namespace tovrenic {

std::string ReportFilePath(const std::string& folder) {
  return folder + "\\wx.txt";
}

// The rights on a folder are in its access list, which no attribute shows: trying is the one
// sure way. The probe goes away when its handle closes.
bool CanCreateFilesIn(const std::string& folder) {
  const std::wstring probe = Wide(folder) + L"\\" + Wide(kTemporaryPrefix) + L"probe";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string DocumentsFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = Utf8(path);
  CoTaskMemFree(path);
  if (!folder.empty()) return folder;
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (length == 0) return folder;
  std::wstring profile(length, L'\0');
  profile.resize(GetEnvironmentVariableW(L"USERPROFILE", profile.data(), length));
  return Utf8(profile);
}

}  // namespace tovrenic
