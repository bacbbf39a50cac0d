// The stand-in's worker thread: a std::thread behind the handle, joined by the wait.
//   CreateThread, WaitForSingleObject, CloseHandle
#include "kernel32_native.h"

#include <new>
#include <system_error>
#include <thread>

namespace {

struct StandInThread {
  std::thread thread;
};

}  // namespace

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    DWORD* threadId) {
  StandInThread* made = new (std::nothrow) StandInThread;
  if (made == nullptr) {
    return nullptr;
  }
  try {
    made->thread = std::thread([start, parameter] { start(parameter); });
  } catch (const std::system_error&) {
    delete made;
    return nullptr;
  }
  if (threadId != nullptr) {
    *threadId = 1;
  }
  return made;
}

// Only the wait the store makes: until the thread has ended (at once if it was waited for).
DWORD WaitForSingleObject(HANDLE thread, DWORD milliseconds) {
  StandInThread* made = static_cast<StandInThread*>(thread);
  if (made == nullptr || milliseconds != INFINITE) {
    return WAIT_FAILED;
  }
  if (made->thread.joinable()) {
    made->thread.join();
  }
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE thread) {
  StandInThread* made = static_cast<StandInThread*>(thread);
  if (made == nullptr) {
    return FALSE;
  }
  // A handle closed before its thread ended leaves the thread running, as on Windows.
  if (made->thread.joinable()) {
    made->thread.detach();
  }
  delete made;
  return TRUE;
}
