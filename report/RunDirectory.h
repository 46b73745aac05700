#pragma once

#include <string>

#include "report/ExecutableDirectory.h"

namespace tovrenic {

// The run directory: the folder of the program's executable, fixed once at start-up and made the
// current directory. Process-wide on purpose: it belongs to the running program, not to a window
// or a query, and every report of the run is written beside it. Only start-up (and tests that
// stand in for it) fix it.
class RunDirectory {
 public:
  // Fixes the run directory for the rest of the run and makes it the current directory. A
  // failure to change the directory is ignored: the run directory is still used for the report
  // file.
  static void Fix(const std::string& directory);

  // The run directory fixed at start-up.
  static const std::string& Path();

 private:
  static std::string& Stored();
};

}  // namespace tovrenic
