#pragma once

// The configuration file of tovrenic-briefing: one "key = value" a line, the keys named as the
// long options, UTF-8, lines that start with # are comments. Below the top's keys, sections
// "[post NAME]" each name one group's destination and what differs for it, and "[alert]" the
// destination told when a run goes wrong.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/LocaleText.h"

namespace tovrenic {

// A section's keys (SectionKeys): the destination's, and for a [post] section the briefing's and
// its picture's. Each stands for an option of the table.
struct Section {
  std::string name;  // "[post NAME]"'s NAME; empty for [alert]
  bool alert = false;
  int line = 0;
  std::vector<Setting> settings;  // as the options they stand for, the URL as post
};

struct ConfigFile {
  // The values as the file holds them, UTF-8, but for paths, which are in the encoding the system
  // opens them with.
  std::vector<Setting> settings;
  std::vector<Section> sections;  // in the file's order
  bool holdsPost = false;         // it names a webhook URL, a secret
  std::string problem;            // when not empty, the file is wrong: names the file and line
};

// How a section names an option ("url" for post, "format" for post-format), and the keys a
// section takes, for problems and the help: "url, secret, secret-file, format, mention, town, ...".
std::string SectionKey(const OptionSpec& option);
std::string SectionKeys(bool alert);

// The settings of the file's bytes. A relative path in a value counts from the file's folder.
ConfigFile ParseConfigFile(std::string_view bytes, const std::string& path,
                           const LocaleEncoding& locale);

}  // namespace tovrenic
