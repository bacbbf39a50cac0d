// One page save into a full store against its floor (the same bytes written to a temporary
// file, flushed and renamed), measured in the same run so their ratio is what counts; and
// the first save of a day, whose extra over a plain save is the store's daily copy.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include "save_workload.h"

static char sFolder[] = "/tmp/noterra-bench-XXXXXX";

static void RemoveScratchFolder() {
  rmdir(sFolder);
}

// Each benchmark removes its files; the folder goes when the run ends.
static void SetUpScratchWindowsDirectory() {
  static bool ready = mkdtemp(sFolder) != nullptr && atexit(RemoveScratchFolder) == 0;
  if (!ready) {
    abort();
  }
  NativeSetWindowsDirectory(sFolder);
}

// Times one page save after another into a full store, `save` given the round's number.
static void TimePageSaves(benchmark::State& state, bool (*save)(int round)) {
  SetUpScratchWindowsDirectory();
  save_bench::RemoveFiles();
  if (!save_bench::PrepareFullStore()) {
    state.SkipWithError("could not fill the store");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    if (!save(round++)) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)save_bench::SideFileBytes().size());
  save_bench::RemoveFiles();
}

static void BM_SavePageFullStore(benchmark::State& state) {
  TimePageSaves(state, save_bench::SaveOnePage);
}

static void BM_SaveFloorSameBytes(benchmark::State& state) {
  SetUpScratchWindowsDirectory();
  save_bench::RemoveFiles();
  if (!save_bench::PrepareFullStore()) {
    state.SkipWithError("could not fill the store");
    return;
  }
  std::string bytes = save_bench::SideFileBytes();
  for (auto _ : state) {
    if (!save_bench::SaveFloor(bytes)) {
      state.SkipWithError("floor save failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
  save_bench::RemoveFiles();
}

static void BM_FirstSaveOfADayFullStore(benchmark::State& state) {
  TimePageSaves(state, save_bench::SaveOnePageOnANewDay);
}

BENCHMARK(BM_SavePageFullStore)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SaveFloorSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FirstSaveOfADayFullStore)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
