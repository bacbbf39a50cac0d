// The reminders' effects on the notes: the daily flow of the hourly timer, which brings the
// note of a fired tag up at its page, and the alarm notice shown at start-up.
//   OnReminderTimer, ShowStartupAlarm
#include "reminders/reminders.h"

#include "app/slots.h"
#include "platform/local_date.h"
#include "resources/ids.h"
#include "store/note_store.h"
#include "store/store.h"

static const char kAlarmText[] = "Alarm warning is reached !";
static const char kAlarmCaption[] = "Alarm";

void ShowStartupAlarm() {
  if (!gAlarmFound) {
    return;
  }
  const NoteSlot& slot = gNoteSlots[gAlarmSlot];
  MessageBoxA(slot.isCreated ? slot.window : NULL, kAlarmText, kAlarmCaption, MB_ICONWARNING);
}

// The scan must read what the editors hold. saved[i] tells whether slot i's editor text
// reached the store.
static void SaveCreatedPages(bool saved[kSlotCount]) {
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    saved[i] = slot->isCreated && SavePageText(slot->window, slot);
  }
}

// The closes that follow the scan save every note's page from its editor. When the fired tag
// stands on the page the alarm note shows, its editor still holds the at-sign, and that save
// would re-arm the tag; so the editor gets the marked text first. It is exactly what the
// editor held a moment before, apart from the mark, since the scan read it back from the
// store right after this note's page was saved. When that save failed, or the editor shows
// a preview of another page, the editor is left alone: nothing typed may be lost.
static void KeepFiredTagMarked(const bool saved[kSlotCount]) {
  NoteSlot* slot = &gNoteSlots[gAlarmSlot];
  if (!slot->isCreated || !saved[gAlarmSlot] || slot->isPreviewing ||
      slot->currentPage != gAlarmPage) {
    return;
  }
  DecodePageText();
  SetDlgItemTextA(slot->window, IDE_NOTE_EDITOR, gDisplayBuffer);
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
  bool saved[kSlotCount];
  SaveCreatedPages(saved);
  if (!ScanReminders()) {
    return;
  }
  KeepFiredTagMarked(saved);
  CloseCreatedNotes();
  NoteSlot* slot = AlarmNote();
  if (slot == NULL) {
    return;
  }
  slot->currentPage = gAlarmPage;
  LoadPageText(slot->window, slot);
  SendMessageA(slot->window, WM_COMMAND, IDM_OPEN, 0);
}
