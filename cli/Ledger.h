#pragma once

// What went out, per configuration and per day: which groups got the briefing and when, which
// did not and why, and when the last run started and how it ended. Kept as a text file a person
// can read, a line an entry, fields separated by tabs:
//
//   run     <day> <time> <exit status>
//   note    <day> <what was told once that day>
//   <day>   <time> posted <URL's digest> <group>
//   <day>   <time> failed <URL's digest> <group> <reason>
//
// A group is known by its name and a digest of its URL (never the URL or a secret), so that a
// group whose robot changed is a new one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrenic {

inline constexpr std::size_t kLedgerDays = 60;

struct LedgerEntry {
  std::string day;   // "2026-12-13"
  std::string time;  // "06:30:05"
  bool posted = false;
  std::string digest;
  std::string group;   // the section's name, "post" for the one post of a run without sections
  std::string reason;  // why it was not posted
};

struct LedgerRun {
  std::string day;
  std::string time;
  int exitStatus = 0;
};

struct LedgerNote {
  std::string day;
  std::string text;
};

struct Ledger {
  std::vector<LedgerEntry> entries;  // oldest first
  std::optional<LedgerRun> lastRun;
  std::vector<LedgerNote> notes;  // what was told once a day (the alert of a calendar's gap)

  bool Noted(std::string_view day, std::string_view text) const;
  void Note(std::string day, std::string text);

  // The group's entry for that day, or null.
  const LedgerEntry* Find(std::string_view day, std::string_view group,
                          std::string_view digest) const;
  // Replaces the group's entry for its day, or adds it.
  void Record(LedgerEntry entry);
  // Keeps the entries of the latest days.
  void Prune(std::size_t days = kLedgerDays);
};

// The ledger a text holds; nothing when it is no ledger, with the line that says so in problem.
std::optional<Ledger> ParseLedger(std::string_view text, std::string& problem);

// The ledger as its file holds it, headed by the configuration it belongs to.
std::string LedgerText(const Ledger& ledger, std::string_view configuration);

// A digest of a webhook URL that tells two URLs apart and gives neither away.
std::string UrlDigest(std::string_view url);

// The name of the ledger of a configuration file (its path from the root): its own name and a
// digest of its path, "briefing.conf-3f2a9c0d1e2b4a5c.ledger"; for a run without one,
// "command-line.ledger".
std::string LedgerFileName(std::string_view configuration);

}  // namespace tovrenic
