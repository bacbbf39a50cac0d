// The reminders' effects on the notes: the daily flow of the hourly timer, which brings the
// note of a fired tag up at its page, and the alarm notice shown at start-up.
//   ScanAtStartup, ShowStartupAlarm, OnReminderTimer, gLastScanDate, ResetReminderState
#include "reminders/reminders.h"

#include "platform/front_dialogs.h"
#include "platform/local_date.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/store.h"

LocalDate gLastScanDate;

void ResetReminderState() { gLastScanDate = LocalDate(); }

DueReminder ScanAtStartup() {
  const DueReminder alarm = ScanReminders();
  gLastScanDate = alarm.scanDate;
  return alarm;
}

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

void ShowStartupAlarm(const DueReminder& alarm) {
  if (!alarm.isDue) {
    return;
  }
  OpenNotesFirst(alarm.slot);
  const NoteSlot& slot = gNoteSlots[alarm.slot];
  MessageBoxInFront(slot.isCreated ? slot.window : NULL, kAlarmText, kAlarmCaption,
                    MB_ICONWARNING);
}

// The scan must read what the editors hold. Each note stores its own page, as each closes
// itself below: what a save takes from a note window is the notes' business.
static void SaveCreatedPages() {
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated) {
      SendMessageA(gNoteSlots[i].window, WM_SAVE_PAGE, 0, 0);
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
static NoteSlot* AlarmNote(int index) {
  NoteSlot* slot = &gNoteSlots[index];
  if (!slot->isCreated) {
    gNoteWindowCalls.createNote(index);
  }
  return slot->isCreated && slot->window != NULL ? slot : NULL;
}

// The tag is marked only once every note is closed: the closes store what the editors hold,
// the tag's page among them, and the alarm note then loads the marked page. A close that
// cannot store its note leaves it on screen; for the alarm note that means the editor holds
// text the store lacks, so it keeps it, and the tag, still unmarked, fires at a later scan.
NoteSlot* OnReminderTimer() {
  if (gRunFlags.shuttingDown) {
    return NULL;
  }
  // Once a day: only the day of the month is compared, so a tick on the same day of another
  // month waits for the next change of day.
  if (TodayLocalDate().day == gLastScanDate.day) {
    return NULL;
  }
  SaveCreatedPages();
  const DueReminder due = FindDueReminder();
  gLastScanDate = due.scanDate;
  if (!due.isDue) {
    return NULL;
  }
  CloseCreatedNotes();
  NoteSlot* slot = AlarmNote(due.slot);
  if (slot == NULL || IsWindowVisible(slot->window) || !MarkDueReminder(due)) {
    return NULL;
  }
  slot->currentPage = due.page;
  return slot;
}
