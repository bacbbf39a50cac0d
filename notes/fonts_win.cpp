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

// The screen's points: the chooser offers whole points, and hands back a character height of
// -MulDiv(points, dpi, 72).
static const int kPointsPerInch = 72;

struct ShownFont {
  LOGFONTA font;        // the font as the chooser is to read it
  LONG offeredHeight;   // the height the chooser hands back for the size it starts on
};

// The font the editor shows, as the chooser reads a font: the face the system gave for the
// stored one (a note on the default font stores no face name, and the chooser would start on
// its first face), the height of its characters (a stored height counts the whole cell, which
// the chooser would take for a tiny size) and the weight and style it came out in.
static ShownFont DescribeShownFont(const NoteSlot* slot) {
  ShownFont shown;
  shown.font = slot->logFont;
  shown.offeredHeight = slot->logFont.lfHeight;
  HWND editor = GetDlgItem(slot->window, IDE_NOTE_EDITOR);
  HDC dc = GetDC(editor);
  if (dc == NULL) {
    return shown;
  }
  HGDIOBJ old = SelectObject(dc, slot->font);
  TEXTMETRICA metrics;
  char face[LF_FACESIZE] = "";
  if (GetTextMetricsA(dc, &metrics) && GetTextFaceA(dc, LF_FACESIZE, face) > 0) {
    LOGFONTA& font = shown.font;
    font.lfHeight = -(metrics.tmHeight - metrics.tmInternalLeading);
    font.lfWeight = metrics.tmWeight;
    font.lfItalic = metrics.tmItalic != 0 ? TRUE : FALSE;
    font.lfUnderline = metrics.tmUnderlined != 0 ? TRUE : FALSE;
    font.lfStrikeOut = metrics.tmStruckOut != 0 ? TRUE : FALSE;
    font.lfCharSet = metrics.tmCharSet;
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    const int points = MulDiv(-font.lfHeight, kPointsPerInch, dpi);
    shown.offeredHeight = -MulDiv(points, dpi, kPointsPerInch);
  }
  SelectObject(dc, old);
  ReleaseDC(editor, dc);
  return shown;
}

// The user confirmed the font as the chooser offered it: the note keeps the one it shows, which
// the chooser's whole points may only come near.
static bool ChoseTheShownFont(const LOGFONTA& chosen, const ShownFont& shown) {
  const LOGFONTA& font = shown.font;
  return chosen.lfHeight == shown.offeredHeight && chosen.lfWeight == font.lfWeight &&
         (chosen.lfItalic != 0) == (font.lfItalic != 0) &&
         (chosen.lfUnderline != 0) == (font.lfUnderline != 0) &&
         (chosen.lfStrikeOut != 0) == (font.lfStrikeOut != 0) && chosen.lfCharSet == font.lfCharSet &&
         lstrcmpiA(chosen.lfFaceName, font.lfFaceName) == 0;
}

// The chooser works on a copy: it writes into its record while it is open, also when the user
// then cancels, and the note keeps its stored font until the user confirms.
void OnChooseFont(HWND window) {
  NoteSlot* target = gRunFlags.oneTray ? &gNoteSlots[kMainSlot] : CommandTargetSlot(window);
  const ShownFont shown = DescribeShownFont(target);
  LOGFONTA chosen = shown.font;
  CHOOSEFONTA chooser;
  ZeroMemory(&chooser, sizeof(chooser));
  chooser.lStructSize = kChooseFontSize;
  chooser.hwndOwner = target->window;
  chooser.lpLogFont = &chosen;
  chooser.Flags = kChooseFontFlags;
  BeginDialogsInFront(chooser.hwndOwner);
  const BOOL confirmed = ChooseFontDialog(&chooser);
  EndDialogsInFront();
  if (!confirmed) {
    return;
  }
  if (!ChoseTheShownFont(chosen, shown)) {
    target->logFont = chosen;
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
