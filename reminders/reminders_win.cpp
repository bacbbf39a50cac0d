// The reminders' effects on the notes: the daily flow of the hourly timer, which brings the
// note of a fired tag up at its page, and the alarm notice shown at start-up.
//   OnReminderTimer, ShowStartupAlarm
#include "reminders/reminders.h"

#include "app/slots.h"
#include "platform/front_dialogs.h"
#include "platform/local_date.h"
#include "resources/ids.h"
#include "store/note_store.h"
#include "store/store.h"

static const char kAlarmText[] = "Alarm warning is reached !";
static const char kAlarmCaption[] = "Alarm";

// The alarm note's Open is still queued when the notice is due. Run it first: a window
// manager stacks the windows of one layer in the order they come up, so a note shown after its
// notice would cover it.
static void OpenAlarmNoteFirst(HWND note) {
  MSG message;
  while (PeekMessageA(&message, note, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    DispatchMessageA(&message);
  }
}

void ShowStartupAlarm() {
  if (!gAlarmFound) {
    return;
  }
  const NoteSlot& slot = gNoteSlots[gAlarmSlot];
  if (slot.isCreated) {
    OpenAlarmNoteFirst(slot.window);
  }
  MessageBoxInFront(slot.isCreated ? slot.window : NULL, kAlarmText, kAlarmCaption,
                    MB_ICONWARNING);
}

// The scan must read what the editors hold.
static void SaveCreatedPages() {
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (slot->isCreated) {
      SavePageText(slot->window, slot);
    }
  }
}

// The closes that follow the scan save every note's page from its editor. When the fired tag
// stands on the page the alarm note shows, its editor still holds the at-sign, and that save
// would re-arm the tag; so the mark is made in the editor too, in place. Only when the
// editor holds exactly the text the scan marked (its save went through and nothing was typed
// since): otherwise it is left alone, since nothing typed may be lost.
static void KeepFiredTagMarked() {
  NoteSlot* slot = &gNoteSlots[gAlarmSlot];
  if (!slot->isCreated || slot->isPreviewing || slot->currentPage != gAlarmPage) {
    return;
  }
  HWND editor = GetDlgItem(slot->window, IDE_NOTE_EDITOR);
  int length = GetWindowTextLengthA(editor);
  if (editor == NULL || length < 0 || static_cast<DWORD>(length) >= gPageSize) {
    return;
  }
  GetWindowTextA(editor, gDisplayBuffer, static_cast<int>(gPageSize));
  long at = FindMarkInEditText(gDisplayBuffer, gStoredBuffer);
  if (at < 0) {
    return;
  }
  static const char kDoneMarkText[] = {kDoneMark, '\0'};
  SendMessageA(editor, EM_SETSEL, static_cast<WPARAM>(at), static_cast<LPARAM>(at + 1));
  SendMessageA(editor, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(kDoneMarkText));
}

static void CloseCreatedNotes() {
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated) {
      SendMessageA(gNoteSlots[i].window, WM_CLOSE, 0, 0);
    }
  }
}

// A coloured note with a blank first page has no window during the run; a tag in one of
// its other pages still brings it up, created as start-up would.
static NoteSlot* AlarmNote() {
  NoteSlot* slot = &gNoteSlots[gAlarmSlot];
  if (!slot->isCreated) {
    CreateNoteWindow(gAlarmSlot);
  }
  return slot->isCreated && slot->window != NULL ? slot : NULL;
}

void OnReminderTimer(HWND window) {
  (void)window;   // the alarm note is found from the scan, not from the timer's window
  if (gShuttingDown) {
    return;
  }
  // Once a day: only the day of the month is compared, so a tick on the same day of another
  // month waits for the next change of day.
  if (TodayLocalDate().day == gLastScanDate.day) {
    return;
  }
  SaveCreatedPages();
  if (!ScanReminders()) {
    return;
  }
  KeepFiredTagMarked();
  CloseCreatedNotes();
  NoteSlot* slot = AlarmNote();
  if (slot == NULL) {
    return;
  }
  slot->currentPage = gAlarmPage;
  LoadPageText(slot->window, slot);
  SendMessageA(slot->window, WM_COMMAND, IDM_OPEN, 0);
}
