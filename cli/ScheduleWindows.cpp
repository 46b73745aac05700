// --schedule on Windows: the task "Tovrenic briefing" in the Task Scheduler, registered through
// its own interface (ITaskService) from the XML TaskXml makes; its action runs the windowless
// command beside this one.

#include <windows.h>
// After windows.h:
#include <oleauto.h>
#include <taskschd.h>

#include <chrono>

#include "cli/Schedule.h"
#include "cli/StateFolder.h"
#include "report/ExecutableDirectory.h"
#include "report/WidePaths.h"

namespace tovrenic {
namespace {

// A COM interface pointer released when it goes.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** out() { return &pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// A BSTR freed when it goes.
class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : text_(SysAllocString(text.c_str())) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

// An empty VARIANT, as the Task Scheduler takes a value left out.
VARIANT None() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

// COM for this thread while it lives.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

// What went wrong, in words a user can act on.
std::string Why(HRESULT result) {
  if (result == SCHED_E_SERVICE_NOT_RUNNING) return "the Task Scheduler service is not running";
  if (result == E_ACCESSDENIED) return "access is denied";
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string why = size > 0 ? std::string(text, size) : std::string();
  LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) {
    why.pop_back();
  }
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
  return why.empty() ? std::string("error ") + code : why + " (" + code + ")";
}

// The user's Task Scheduler folder, connected to; the failure when it could not be.
HRESULT RootFolder(Com<ITaskService>& service, Com<ITaskFolder>& folder) {
  HRESULT result = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskService, reinterpret_cast<void**>(service.out()));
  if (FAILED(result)) return result;
  result = service->Connect(None(), None(), None(), None());
  if (FAILED(result)) return result;
  return service->GetFolder(Bstr(L"\\"), folder.out());
}

}  // namespace

int Schedule(const CommandContext& context, const ScheduleRequest& request, const TimeZone& zone,
             const std::string& configPath, bool /*defaultConfig*/) {
  const auto say = [&context](const std::string& line) {
    context.write(Stream::Output, context.locale.FromUtf8(line + "\n"));
  };
  const auto complain = [&context](const std::string& line) {
    context.write(Stream::Error, context.locale.FromUtf8("tovrenic-briefing: " + line + "\n"));
  };
  const ComApartment apartment;
  Com<ITaskService> service;
  Com<ITaskFolder> folder;
  HRESULT result = RootFolder(service, folder);
  const Bstr name(Wide(kTaskName));
  if (SUCCEEDED(result) && !request.minutes) {
    result = folder->DeleteTask(name, 0);
    if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
      say(std::string("there is no task \"") + kTaskName + "\" to remove");
      return kAllFieldsFound;
    }
    if (SUCCEEDED(result)) {
      say(std::string("removed the task \"") + kTaskName + "\" from the Task Scheduler");
      return kAllFieldsFound;
    }
  } else if (SUCCEEDED(result)) {
    // The configuration's path comes in the ANSI code page, the program's folder in UTF-8.
    const std::string config = AbsolutePath(configPath);
    const std::string program = ExecutableDirectory() + "\\" + kWindowlessProgram;
    const std::string xml =
        TaskXml(*request.minutes, zone.OffsetAt(std::chrono::system_clock::now()), program,
                context.locale.ToUtf8(config).value_or(config));
    Com<IRegisteredTask> task;
    result = folder->RegisterTask(name, Bstr(Wide(xml)), TASK_CREATE_OR_UPDATE, None(), None(),
                                  TASK_LOGON_INTERACTIVE_TOKEN, None(), task.out());
    if (SUCCEEDED(result)) {
      say(std::string("made the task \"") + kTaskName + "\" in the Task Scheduler: every day at " +
          TimeOfDay(*request.minutes) + (zone.name().empty() ? "" : " (" + zone.name() + ")") +
          ", running " + program + " --config \"" + context.locale.ToUtf8(config).value_or(config) +
          "\"");
      return kAllFieldsFound;
    }
  }
  complain(std::string(request.minutes ? "cannot make" : "cannot remove") + " the task \"" +
           kTaskName + "\": " + Why(result));
  return kNotWritten;
}

}  // namespace tovrenic
