#include "report/RunDirectory.h"

#include <string>

namespace tovrenic {

std::string& RunDirectory::Stored() {
  static std::string directory;
  return directory;
}

void RunDirectory::Fix(const std::string& directory) {
  Stored() = directory;
  ChangeCurrentDirectory(directory);
}

const std::string& RunDirectory::Path() {
  return Stored();
}

}  // namespace tovrenic
