// The sanitizer settings every fuzz target runs with; included once by each target.
//   __asan_default_options
#pragma once

// Each execution stands alone and frees a few hundred kilobytes at most, so a use
// after free shows up within the last two megabytes freed. A larger quarantine only spreads
// the allocations over memory no cache holds: at 16 MB the writer and sizing fuzzers ran a
// quarter slower, and ASan's usual 256 MB costs a fresh page on most allocations.
// ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=2";
}
