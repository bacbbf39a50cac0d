// Fonts: the caption font of the run, the font chooser and the system-font key.
//   CreateCaptionFont, OnChooseFont, OnSystemFont
#include "notes/notes.h"
#include "platform/common_dialogs.h"
#include "platform/front_dialogs.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "tray/tray.h"

static const DWORD kChooseFontSize = 60;
static const DWORD kChooseFontFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST;

static void ReadIconTitleFont(LOGFONTA* font) {
  ZeroMemory(font, sizeof(*font));
  SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(*font), font, 0);
}

void CreateCaptionFont() {
  LOGFONTA font;
  ReadIconTitleFont(&font);
  gColours.captionFont = CreateFontIndirectA(&font);
}

// The editor is given its new font before the old one is deleted, so it never holds a
// deleted font, not even between two calls.
static void ReplaceEditorFont(NoteSlot* slot) {
  HFONT old = slot->font;
  slot->font = CreateFontIndirectA(&slot->logFont);
  SendDlgItemMessageA(slot->window, IDE_NOTE_EDITOR, WM_SETFONT,
                      reinterpret_cast<WPARAM>(slot->font), TRUE);
  if (old != NULL) {
    DeleteObject(old);
  }
}

void OnChooseFont(HWND window) {
  NoteSlot* target = gRunFlags.oneTray ? &gNoteSlots[kMainSlot] : CommandTargetSlot(window);
  CHOOSEFONTA chooser;
  ZeroMemory(&chooser, sizeof(chooser));
  chooser.lStructSize = kChooseFontSize;
  chooser.hwndOwner = target->window;
  chooser.lpLogFont = &target->logFont;
  chooser.Flags = kChooseFontFlags;
  BeginDialogsInFront(chooser.hwndOwner);
  const BOOL chosen = ChooseFontDialog(&chooser);
  EndDialogsInFront();
  if (!chosen) {
    return;
  }
  if (!gRunFlags.oneTray) {
    ReplaceEditorFont(target);
    return;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (slot->isCreated) {
      slot->logFont = target->logFont;
      ReplaceEditorFont(slot);
    }
  }
}

void OnSystemFont(NoteSlot* slot) {
  ReadIconTitleFont(&slot->logFont);
  ReplaceEditorFont(slot);
}
