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

// The notes' Opens are still queued when the notice is due. Run them first, the alarm note's
// last: a window manager stacks the windows of one layer in the order they come up, and gives
// the keyboard to the last one shown, so a note shown after its notice would cover it and take
// the Enter meant for it.
static void RunQueuedCommands(HWND note) {
  MSG message;
  while (PeekMessageA(&message, note, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    DispatchMessageA(&message);
  }
}

static void OpenNotesFirst(int alarmSlot) {
  for (int i = 0; i < kSlotCount; ++i) {
    if (i != alarmSlot && gNoteSlots[i].isCreated) {
      RunQueuedCommands(gNoteSlots[i].window);
    }
  }
  if (gNoteSlots[alarmSlot].isCreated) {
    RunQueuedCommands(gNoteSlots[alarmSlot].window);
  }
}

void ShowStartupAlarm() {
  if (!gAlarmFound) {
    return;
  }
  OpenNotesFirst(gAlarmSlot);
  const NoteSlot& slot = gNoteSlots[gAlarmSlot];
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

// The tag is marked only once every note is closed: the closes store what the editors hold,
// the tag's page among them, and the alarm note then loads the marked page. A close that
// cannot store its note leaves it on screen; for the alarm note that means the editor holds
// text the store lacks, so it keeps it, and the tag, still unmarked, fires at a later scan.
NoteSlot* OnReminderTimer() {
  if (gShuttingDown) {
    return NULL;
  }
  // Once a day: only the day of the month is compared, so a tick on the same day of another
  // month waits for the next change of day.
  if (TodayLocalDate().day == gLastScanDate.day) {
    return NULL;
  }
  SaveCreatedPages();
  if (!FindDueReminder()) {
    return NULL;
  }
  CloseCreatedNotes();
  NoteSlot* slot = AlarmNote();
  if (slot == NULL || IsWindowVisible(slot->window) || !MarkDueReminder()) {
    return NULL;
  }
  slot->currentPage = gAlarmPage;
  return slot;
}
