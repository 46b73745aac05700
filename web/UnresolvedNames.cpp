#include "web/UnresolvedNames.h"

#include <map>
#include <mutex>

namespace tovrenic {
namespace {

struct Names {
  std::mutex mutex;
  std::map<std::string, UnresolvedNames::Clock::time_point> until;
};

Names& TheNames() {
  static Names names;
  return names;
}

}  // namespace

bool UnresolvedNames::Recent(const std::string& host) {
  Names& names = TheNames();
  const std::lock_guard lock(names.mutex);
  const auto found = names.until.find(host);
  if (found == names.until.end()) return false;
  if (Clock::now() < found->second) return true;
  names.until.erase(found);
  return false;
}

void UnresolvedNames::Remember(const std::string& host) {
  Names& names = TheNames();
  const std::lock_guard lock(names.mutex);
  names.until[host] = Clock::now() + kUnresolvedNameMemory;
}

void UnresolvedNames::ForgetForTesting() {
  Names& names = TheNames();
  const std::lock_guard lock(names.mutex);
  names.until.clear();
}

std::string UnresolvedReason(const std::string& host) {
  return host + ": the name could not be resolved";
}

}  // namespace tovrenic
