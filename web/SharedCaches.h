#pragma once

// The caches a desktop's HTTP stack keeps for the whole process rather than per session: TLS
// sessions, so that a second connection to a host resumes its session instead of a full
// handshake, and name lookups. Process-wide on purpose: they save time and change nothing a
// request gives back, and any query on any thread may use them. Connections themselves are not
// shared: every request still opens and closes its own.

#include <curl/curl.h>

namespace tovrenic {

class SharedCaches {
 public:
  // The share handle with the TLS session and DNS caches, safe to use from any thread; null
  // when the client library could not make one (requests then go without it). Kept until the
  // process ends: an easy handle may still point at it during exit.
  static CURLSH* Handle();

  // Drops every cached session and name lookup, as a new process would start, and goes on with
  // empty caches, or with none when enabled is false (for benchmarks and tests). No request may
  // be under way.
  static void ResetForTesting(bool enabled = true);
};

}  // namespace tovrenic
