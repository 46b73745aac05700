/*
 * Loads winhttp.dll at run time and binds each WinHttp function the request routine calls, by
 * name, into one WinHttpFunctions table that is built once per process. BindAll rejects the whole
 * table when any of the fifteen core names is missing, but keeps it when either of the two
 * proxy-reading functions is missing, leaving that member null. WinHttp hands every caller the
 * same table, or null.
 */
#include "web/WinHttpFunctions.h"

#include <optional>

namespace tovrenic {
namespace {

template <typename Function>
bool Bind(HMODULE library, const char* name, Function& function) {
  // GetProcAddress gives null for a name the library lacks, so the member is null and the result
  // is false.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return function != nullptr;
}

std::optional<WinHttpFunctions> BindAll() {
  const HMODULE library = LoadLibraryW(L"winhttp.dll");
  if (library == nullptr) return std::nullopt;
  // Value-initialized, so every member starts null; an optional function that is not found stays
  // null.
  WinHttpFunctions f{};
  // The && chain stops at the first missing name, and the table is then discarded.
  const bool bound = Bind(library, "WinHttpCheckPlatform", f.CheckPlatform) &&
                     Bind(library, "WinHttpCrackUrl", f.CrackUrl) &&
                     Bind(library, "WinHttpOpen", f.Open) &&
                     Bind(library, "WinHttpSetTimeouts", f.SetTimeouts) &&
                     Bind(library, "WinHttpConnect", f.Connect) &&
                     Bind(library, "WinHttpOpenRequest", f.OpenRequest) &&
                     Bind(library, "WinHttpSetCredentials", f.SetCredentials) &&
                     Bind(library, "WinHttpSetOption", f.SetOption) &&
                     Bind(library, "WinHttpAddRequestHeaders", f.AddRequestHeaders) &&
                     Bind(library, "WinHttpSendRequest", f.SendRequest) &&
                     Bind(library, "WinHttpReceiveResponse", f.ReceiveResponse) &&
                     Bind(library, "WinHttpQueryDataAvailable", f.QueryDataAvailable) &&
                     Bind(library, "WinHttpReadData", f.ReadData) &&
                     Bind(library, "WinHttpQueryHeaders", f.QueryHeaders) &&
                     Bind(library, "WinHttpCloseHandle", f.CloseHandle);
  if (!bound) return std::nullopt;
  // Results ignored: these two may be absent, and callers check their members for null.
  Bind(library, "WinHttpGetIEProxyConfigForCurrentUser", f.GetIEProxyConfigForCurrentUser);
  Bind(library, "WinHttpGetProxyForUrl", f.GetProxyForUrl);
  return f;
}

}  // namespace

const WinHttpFunctions* WinHttp() {
  // A function-local static runs its initializer only once, even when several threads call at
  // first; a failed load is therefore never retried.
  static const std::optional<WinHttpFunctions> functions = BindAll();
  return functions ? &*functions : nullptr;
}

}  // namespace tovrenic
