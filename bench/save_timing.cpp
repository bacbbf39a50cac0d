// Page-save timing for the Win32 build (run under Wine, where Google Benchmark is not
// built): the store's save into a full store against its floor, interleaved in one run,
// medians and their ratio printed; and the first save of a day, daily copy included.
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "save_workload.h"

static double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 300;
  save_bench::RemoveFiles();
  if (!save_bench::PrepareFullStore()) {
    fprintf(stderr, "could not fill the store\n");
    return 1;
  }
  std::string bytes = save_bench::SideFileBytes();
  std::vector<double> saves;
  std::vector<double> floors;
  std::vector<double> firstOfDay;
  typedef std::chrono::steady_clock Clock;
  for (int round = 0; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    bool saved = save_bench::SaveOnePage(round);
    Clock::time_point middle = Clock::now();
    bool floored = save_bench::SaveFloor(bytes);
    Clock::time_point end = Clock::now();
    if (!saved || !floored) {
      fprintf(stderr, "a save failed in round %d\n", round);
      save_bench::RemoveFiles();
      return 1;
    }
    saves.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
    floors.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
  }
  // Apart from the rounds above: a save on another day would make their next save the first
  // of its day again.
  for (int round = 0; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    bool saved = save_bench::SaveOnePageOnANewDay(round);
    Clock::time_point end = Clock::now();
    if (!saved) {
      fprintf(stderr, "a first save of a day failed in round %d\n", round);
      save_bench::RemoveFiles();
      return 1;
    }
    firstOfDay.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  save_bench::RemoveFiles();
  double save = Median(saves);
  double floor = Median(floors);
  printf("side file %u bytes, %d rounds\n", (unsigned)bytes.size(), rounds);
  printf("page save (median)  %9.1f us\n", save);
  printf("floor (median)      %9.1f us\n", floor);
  printf("ratio               %9.2f\n", save / floor);
  printf("first save of a day %9.1f us (the daily copy included)\n", Median(firstOfDay));
  return 0;
}
