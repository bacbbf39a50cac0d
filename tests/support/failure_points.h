// The loop both fault-injection suites share: the 1st, 2nd, ... fallible call of an operation
// made to fail in turn, until a run reaches no failure at all. Header-only, for GoogleTest.
//   FailurePoint, FailurePointTally, TryEveryFailurePoint
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace failure_points {

// One run, with call number `call` made to fail. The run sets `failed` when that call was
// reached (and so failed), and then `lost` to what the failure lost, "" when nothing.
struct FailurePoint {
  long call = 0;
  bool failed = false;
  std::string lost;
};

struct FailurePointTally {
  long tried = 0;   // runs in which a call failed
  long lost = 0;    // of them, the runs that lost data
};

// Calls run(&point) for call = 1, 2, ... and stops after the first run that reached no
// failure, at a fatal failure of the run itself, or (as a failure) at `mostPoints`: an
// operation with that many fallible calls is taken for one that never ends. Every run that
// lost data is a test failure of its own, naming the call.
template <class Run>
FailurePointTally TryEveryFailurePoint(Run run, long mostPoints = 100000) {
  FailurePointTally tally;
  for (long call = 1;; ++call) {
    if (call >= mostPoints) {
      ADD_FAILURE() << "still failing at call " << call << ": the operation never ends";
      break;
    }
    FailurePoint point;
    point.call = call;
    run(&point);
    if (testing::Test::HasFatalFailure() || !point.failed) {
      break;
    }
    ++tally.tried;
    if (!point.lost.empty()) {
      ++tally.lost;
      ADD_FAILURE() << "call " << call << " failing lost data: " << point.lost;
    }
  }
  return tally;
}

}  // namespace failure_points
