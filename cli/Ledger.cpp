/*
 * Parses, edits and writes the ledger's tab-separated lines. ParseLedger rejects the whole text at
 * its first malformed line. Record and Note pass their text through Field before storing it, and
 * Prune drops old days. LedgerText writes the run, then the notes, then the entries. UrlDigest and
 * LedgerFileName name groups and files by HMAC-SHA-256 digests, not by the URL or the path.
 */
#include "cli/Ledger.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "cli/Digest.h"
#include "cli/Shown.h"
#include "cli/TextLines.h"

namespace tovrenic {
namespace {

// Splits at every tab and keeps empty fields: "a\t\tb" gives three fields, and a line without tabs
// gives one, so fields[0] always exists.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Checks only the shape: ten digits or dashes, with dashes at 4 and 7, so "2026-99-99" passes.
bool IsDay(std::string_view text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

bool IsTime(std::string_view text) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':' &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
}

// A field as the file may hold it: one line, without tabs.
std::string Field(std::string_view text) {
  return Shown(text, SecretList(), 1000);
}

}  // namespace

const LedgerEntry* Ledger::Find(std::string_view day, std::string_view group,
                                std::string_view digest) const {
  // Searches from the newest, so the latest matching entry is the one returned.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->day == day && entry->group == group && entry->digest == digest) return &*entry;
  }
  return nullptr;
}

void Ledger::Record(LedgerEntry entry) {
  entry.group = Field(entry.group);
  entry.reason = Field(entry.reason);
  // Compares the cleaned group, as stored entries hold it. Erasing the match before appending
  // keeps one entry per day, group and digest, and moves a replaced entry to the end.
  std::erase_if(entries, [&entry](const LedgerEntry& other) {
    return other.day == entry.day && other.group == entry.group && other.digest == entry.digest;
  });
  entries.push_back(std::move(entry));
}

bool Ledger::Noted(std::string_view day, std::string_view text) const {
  return std::any_of(notes.begin(), notes.end(),
                     [&](const LedgerNote& note) { return note.day == day && note.text == text; });
}

void Ledger::Note(std::string day, std::string text) {
  // The note is cleaned before the duplicate check, so it is compared in its stored form.
  text = Field(text);
  if (!Noted(day, text)) notes.push_back({std::move(day), std::move(text)});
}

void Ledger::Prune(std::size_t days) {
  std::set<std::string> all;
  for (const LedgerEntry& entry : entries) all.insert(entry.day);
  for (const LedgerNote& note : notes) all.insert(note.day);
  // Counts distinct dates found in the file, not calendar days: with 61 dates and days 60, only
  // the oldest date goes. "YYYY-MM-DD" strings sort in date order.
  if (all.size() <= days) return;
  auto oldestKept = all.end();
  std::advance(oldestKept, -static_cast<std::ptrdiff_t>(days));
  const std::string first = *oldestKept;
  std::erase_if(entries, [&first](const LedgerEntry& entry) { return entry.day < first; });
  std::erase_if(notes, [&first](const LedgerNote& note) { return note.day < first; });
}

std::optional<Ledger> ParseLedger(std::string_view text, std::string& problem) {
  Ledger ledger;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::string_view line = TakeLine(text);
    // Skipped lines are still counted, so problem names the file's own line.
    if (line.empty() || line.starts_with('#')) continue;
    const std::vector<std::string_view> fields = Fields(line);
    const auto bad = [&problem, number](const char* what) {
      problem = "line " + std::to_string(number) + " is " + what;
      return std::nullopt;
    };
    if (fields[0] == "run") {
      int status = 0;
      if (fields.size() != 4 || !IsDay(fields[1]) || !IsTime(fields[2]) ||
          std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), status).ec !=
              std::errc()) {
        return bad("no run's line");
      }
      // A later run line replaces an earlier one.
      ledger.lastRun = LedgerRun{std::string(fields[1]), std::string(fields[2]), status};
      continue;
    }
    if (fields[0] == "note") {
      if (fields.size() != 3 || !IsDay(fields[1])) return bad("no note");
      ledger.notes.push_back({std::string(fields[1]), std::string(fields[2])});
      continue;
    }
    // A posted entry has five fields and a failed one six, the reason last. Any other count or
    // status word is rejected.
    const bool posted = fields.size() == 5 && fields[2] == "posted";
    const bool failed = fields.size() == 6 && fields[2] == "failed";
    if ((!posted && !failed) || !IsDay(fields[0]) || !IsTime(fields[1]) || fields[3].empty() ||
        fields[4].empty()) {
      return bad("no entry of a group");
    }
    ledger.entries.push_back({std::string(fields[0]), std::string(fields[1]), posted,
                              std::string(fields[3]), std::string(fields[4]),
                              failed ? std::string(fields[5]) : std::string()});
  }
  return ledger;
}

// Only the configuration is cleaned here; every other field is written as stored.
std::string LedgerText(const Ledger& ledger, std::string_view configuration) {
  std::string text = "# tovrenic-briefing: what went out for " + Field(configuration) +
                     "\n# day, time, posted or failed, the URL's digest, the group (and why)\n";
  if (ledger.lastRun) {
    text += "run\t" + ledger.lastRun->day + "\t" + ledger.lastRun->time + "\t" +
            std::to_string(ledger.lastRun->exitStatus) + "\n";
  }
  for (const LedgerNote& note : ledger.notes) text += "note\t" + note.day + "\t" + note.text + "\n";
  for (const LedgerEntry& entry : ledger.entries) {
    text += entry.day + "\t" + entry.time + "\t" + (entry.posted ? "posted" : "failed") + "\t" +
            entry.digest + "\t" + entry.group + (entry.posted ? "" : "\t" + entry.reason) + "\n";
  }
  return text;
}

// The first 16 hex characters of an HMAC keyed with a fixed string, so one URL gives the same
// digest in every run.
std::string UrlDigest(std::string_view url) {
  return Hex(HmacSha256("tovrenic ledger", url)).substr(0, 16);
}

// The readable part is the base name after the last / or \, with other bytes turned to _ and cut
// to 40 bytes. "my conf" becomes "my_conf". The digest covers the full path, so two files with one
// name in different folders keep separate ledgers.
std::string LedgerFileName(std::string_view configuration) {
  if (configuration.empty()) return "command-line.ledger";
  const std::size_t slash = configuration.find_last_of("/\\");
  std::string name(configuration.substr(slash == std::string_view::npos ? 0 : slash + 1));
  // The name as a file name anywhere: letters, digits and a few marks.
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return name.substr(0, 40) + "-" +
         Hex(HmacSha256("tovrenic configuration", configuration)).substr(0, 16) + ".ledger";
}

}  // namespace tovrenic
