#pragma once

// The fifteen WinHttp functions the request routine uses, bound by name from winhttp.dll the
// first time a request asks for them, not through the program's import table: a system without
// WinHttp still starts the program, and its requests fail with failure 700. Beside them, the two
// that read the user's proxy settings, which may be missing. Windows only.

#include <windows.h>
#include <winhttp.h>

namespace tovrenic {

struct WinHttpFunctions {
  decltype(&::WinHttpCheckPlatform) CheckPlatform;
  decltype(&::WinHttpCrackUrl) CrackUrl;
  decltype(&::WinHttpOpen) Open;
  decltype(&::WinHttpSetTimeouts) SetTimeouts;
  decltype(&::WinHttpConnect) Connect;
  decltype(&::WinHttpOpenRequest) OpenRequest;
  decltype(&::WinHttpSetCredentials) SetCredentials;
  decltype(&::WinHttpSetOption) SetOption;
  decltype(&::WinHttpAddRequestHeaders) AddRequestHeaders;
  decltype(&::WinHttpSendRequest) SendRequest;
  decltype(&::WinHttpReceiveResponse) ReceiveResponse;
  decltype(&::WinHttpQueryDataAvailable) QueryDataAvailable;
  decltype(&::WinHttpReadData) ReadData;
  decltype(&::WinHttpQueryHeaders) QueryHeaders;
  decltype(&::WinHttpCloseHandle) CloseHandle;
  // The user's proxy settings as Windows keeps them, and a proxy script's answer for a URL; null
  // where the system lacks them (the request then goes direct, as it always could).
  decltype(&::WinHttpGetIEProxyConfigForCurrentUser) GetIEProxyConfigForCurrentUser;
  decltype(&::WinHttpGetProxyForUrl) GetProxyForUrl;
};

// The functions, bound once for the process (the library stays loaded, so the addresses never
// change); null when winhttp.dll or one of the fifteen cannot be found.
const WinHttpFunctions* WinHttp();

}  // namespace tovrenic
