#pragma once

// The configuration file of tovrenic-briefing: one "key = value" a line, the keys named as the
// long options, UTF-8, lines that start with # are comments.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/LocaleText.h"

namespace tovrenic {

struct ConfigFile {
  std::vector<Setting> settings;  // values in the locale's encoding, like the command line's
  bool holdsPost = false;         // it names a webhook URL, a secret
  std::string problem;            // when not empty, the file is wrong: names the file and line
};

// The settings of the file's bytes. A relative path in a value counts from the file's folder.
ConfigFile ParseConfigFile(std::string_view bytes, const std::string& path,
                           const LocaleEncoding& locale);

}  // namespace tovrenic
