// qr2d decode over many pictures at once: folders walked, pictures read by
// several threads, one JSON line per picture in input order.
#pragma once

#include <string>
#include <vector>

struct BatchDecodeOptions {
  std::vector<std::string> inputs;  // files and folders
  bool recursive = false;
  int jobs = 0;  // threads; 0 for one per core
  std::string refused;  // an option of single pictures given as well ("--raw"): a usage error
};

// Whether a decode command line asks for a batch: -j (jobs >= 0) or -r.
// Without them a folder stays an unreadable file, as it always was.
inline bool WantsBatchDecode(int jobs, bool recursive) { return jobs >= 0 || recursive; }

// Runs the batch and returns the exit status: 0 when every picture was
// read, 1 when some had no readable symbol, 2 when some could not be read
// at all. A progress line goes to standard error when it is a terminal.
int RunBatchDecode(const BatchDecodeOptions& options);
