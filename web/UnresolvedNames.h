#pragma once

// Names that could not be resolved a moment ago, remembered for the whole process beside the
// name cache a desktop's HTTP stack keeps: with a name server that never answers, each lookup
// takes the resolver's full time, and a query makes five or nine requests to one host. A request
// to a name remembered here fails at once, as its lookup would have, until the name is due to be
// asked again.

#include <chrono>
#include <string>

namespace tovrenic {

inline constexpr std::chrono::seconds kUnresolvedNameMemory{30};

class UnresolvedNames {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether the name could not be resolved within the last kUnresolvedNameMemory.
  static bool Recent(const std::string& host);
  static void Remember(const std::string& host);
  // Forgets every name, as a new process would start. Tests only.
  static void ForgetForTesting();
};

// The reason a request to a name it could not resolve gives: "www.tianqi.com: the name could not
// be resolved".
std::string UnresolvedReason(const std::string& host);

}  // namespace tovrenic
