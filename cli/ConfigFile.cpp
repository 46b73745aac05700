/*
 * Reads a configuration file's bytes line by line into a ConfigFile: top-level settings until the
 * first section header, then each "[post NAME]" or "[alert]" section gathering the lines below it.
 * Top-level keys are looked up by long option name, and section keys through kSectionKeys. The
 * first bad line ends the parse, with the problem naming the file and line and the settings read
 * so far left in place. Path values are converted into the locale's encoding and resolved against
 * the file's folder; other values must be UTF-8 and are kept unchanged. SectionKey and SectionKeys
 * turn the same table back into names for problems and help.
 */
#include "cli/ConfigFile.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/System.h"
#include "cli/TextLines.h"

namespace tovrenic {
namespace {

bool IsAbsolute(std::string_view path) {
  // "/x" here; "C:\x", "\\server\x" and "\x" on Windows.
  return path.starts_with('/') || path.starts_with('\\') ||
         (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
}

// A relative path behind the option's prefix, counted from the file's folder.
std::string ResolvedPath(const OptionSpec& option, std::string value, const std::string& file) {
  const std::string_view prefix = option.pathAfter;
  // A value without the option's prefix is kept as written.
  if (!std::string_view(value).starts_with(prefix)) return value;
  const std::string_view path = std::string_view(value).substr(prefix.size());
  // Empty, "-" (standard input) and absolute paths are left alone.
  if (path.empty() || path == "-" || IsAbsolute(path)) return value;
  const std::size_t slash = file.find_last_of("/\\");
  // A file named without a folder leaves the path as it stands. Otherwise, with prefix P, file
  // "/etc/tb/b.conf" and path "x.png" give P + "/etc/tb/x.png".
  if (slash == std::string::npos) return value;
  return std::string(prefix) + file.substr(0, slash + 1) + std::string(path);
}

// A section's key and the option it stands for; the briefing's keys (town to image) are not the
// alert's, which is a short notice.
struct SectionKeyRow {
  std::string_view key;
  std::string_view option;
  bool alert;
};
// Rows marked true are the destination keys an [alert] takes; a [post] section takes every row.
// The order here is also the order SectionKeys lists them in.
constexpr SectionKeyRow kSectionKeys[] = {
    {"url", "post", true},
    {"secret", "secret", true},
    {"secret-file", "secret-file", true},
    {"format", "post-format", true},
    {"mention", "mention", true},
    {"town", "town", false},
    {"news", "news", false},
    {"message", "message", false},
    {"message-file", "message-file", false},
    {"image", "image", false},
    {"deadline", "deadline", false},
    {"days", "days", false},
};

const OptionSpec* SectionOption(const std::string& key, bool alert) {
  for (const SectionKeyRow& row : kSectionKeys) {
    // A row names an option by its long name; if FindOption finds none, the key is treated as
    // unknown.
    if (row.key == key && (row.alert || !alert)) return FindOption(row.option);
  }
  return nullptr;
}

// A key as a person writes one: letters, digits, "-" and "_", a few dozen at most. Anything else
// before a "=" (a URL's query, say) is not repeated in a problem.
bool LooksLikeKey(std::string_view key) {
  // ASCII letters, digits, '-' and '_' only, 1 to 32 characters.
  return !key.empty() && key.size() <= 32 && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

bool IsUtf8(std::string_view bytes) {
  // Decodes as UTF-8 only to test it; the text is discarded.
  return LocaleEncoding("UTF-8").ToText(bytes).has_value();
}

// "[post NAME]" or "[alert]": the section begun, or the problem with the header.
std::optional<std::string> BeginSection(std::string_view header, int number,
                                        std::vector<Section>& sections) {
  // The caller has checked the brackets, so stripping one character from each end is in range;
  // "[]" leaves an empty inside and fails below.
  const std::string_view inside = Trimmed(header.substr(1, header.size() - 2));
  Section section;
  section.line = number;
  if (inside == "alert") {
    section.alert = true;
  } else if (inside.starts_with("post ") && !Trimmed(inside.substr(5)).empty()) {
    section.name = std::string(Trimmed(inside.substr(5)));
  } else {
    return "expected a section \"[post NAME]\" or \"[alert]\"";
  }
  // Two [alert] sections, or two [post] sections with exactly the same name, are refused.
  for (const Section& earlier : sections) {
    if (earlier.alert == section.alert && earlier.name == section.name) {
      return "the section " + std::string(header) + " is given twice (first on line " +
             std::to_string(earlier.line) + ")";
    }
  }
  sections.push_back(std::move(section));
  return std::nullopt;
}

}  // namespace

ConfigFile ParseConfigFile(std::string_view bytes, const std::string& path,
                           const LocaleEncoding& locale) {
  ConfigFile config;
  // A UTF-8 byte-order mark is skipped only at the very start.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a byte-order mark
  int number = 0;
  while (!bytes.empty()) {
    // Every line is counted, blank and comment lines too, so problems cite the line a person sees
    // in the file.
    ++number;
    const std::string_view line = Trimmed(TakeLine(bytes));
    // Only a whole line starting with '#' is a comment; a '#' later on stays part of the value.
    if (line.empty() || line.starts_with('#')) continue;

    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (line.starts_with('[') && line.ends_with(']')) {
      if (std::optional<std::string> problem = BeginSection(line, number, config.sections)) {
        config.problem = where + *problem;
        return config;
      }
      continue;
    }
    // A key line belongs to the last section begun, so nothing after the first header reaches the
    // top.
    Section* section = config.sections.empty() ? nullptr : &config.sections.back();
    const std::size_t equals = line.find('=');
    // The key is everything before the first '=', so a value may itself hold '=' (a URL's query).
    const std::string key(Trimmed(line.substr(0, equals == std::string_view::npos ? 0 : equals)));
    if (equals == std::string_view::npos || !LooksLikeKey(key)) {
      config.problem = where + "expected \"key = value\"";
      return config;
    }
    // "url" or "format" at the top is unknown; there the keys are post and post-format, as the
    // hint below says.
    const OptionSpec* option = section ? SectionOption(key, section->alert) : FindOption(key);
    // Options kept off the configuration file read as unknown keys too.
    if (option == nullptr || !option->inConfig) {
      config.problem =
          where + "unknown key \"" + key + "\"" +
          (section == nullptr ? (key == "format" ? " (at the top it is post-format)"
                                 : key == "url"  ? " (at the top it is post)"
                                                 : "")
           : section->alert   ? " in [alert] (it takes " + SectionKeys(true) + ")"
                              : " in a [post] section (it takes " + SectionKeys(false) + ")");
      return config;
    }
    const std::string_view raw = Trimmed(line.substr(equals + 1));
    // The file is UTF-8 whatever the locale: a town, a message or a secret stays so; a path is
    // turned into the encoding the system opens it with.
    std::optional<std::string> value;
    // Exact conversion fails when the locale's charset cannot hold a character, rather than
    // altering the path.
    if (option->pathAfter != nullptr) {
      value = locale.FromUtf8Exactly(raw);
    } else if (IsUtf8(raw)) {
      value = std::string(raw);
    }
    if (!value) {
      config.problem = where + key +
                       (option->pathAfter != nullptr ? " is not UTF-8, or holds characters that " +
                                                           locale.charset() + " lacks"
                                                     : std::string(" is not UTF-8"));
      return config;
    }
    // Resolution follows conversion, so the file's folder is joined to a path already in the
    // system's encoding.
    if (option->pathAfter != nullptr) *value = ResolvedPath(*option, std::move(*value), path);
    // A section's "url" stands for post, so it counts too; secret-file does not.
    config.holdsPost = config.holdsPost || option->name == "post" || option->name == "secret";
    (section ? section->settings : config.settings).push_back({option, std::move(*value), number});
  }
  // An empty problem means the whole file was read.
  return config;
}

std::string SectionKey(const OptionSpec& option) {
  // Post gives "url" and post-format gives "format"; options outside the table keep their long
  // name.
  for (const SectionKeyRow& row : kSectionKeys) {
    if (row.option == option.name) return std::string(row.key);
  }
  return std::string(option.name);
}

std::string SectionKeys(bool alert) {
  std::vector<std::string_view> keys;
  for (const SectionKeyRow& row : kSectionKeys) {
    if (row.alert || !alert) keys.push_back(row.key);
  }
  std::string text;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Joins with ", " and a final " and ": for [alert] this gives "url, secret, secret-file,
    // format and mention".
    text.append(i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ").append(keys[i]);
  }
  return text;
}

}  // namespace tovrenic
