// The colour scheme on screen: start-up test and brushes, the editor's colours and the
// colour chooser commands.
//   SetUpColoursAndBrushes, DeleteColoursAndCaptionFont, OnCtlColorEdit, OnChooseColour,
//   ResetColourState
#include "notes/notes.h"
#include "platform/common_dialogs.h"
#include "platform/front_dialogs.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/store.h"

// The few-colours mode until the screen is tested: the safe choice for the chooser too.
NoteColours gColours = {
    {0, 0, 0, 0, kColourModeFew}, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0};

static const int kCustomColourCount = 16;
// The colour chooser's custom colours, kept from one choice to the next during the run.
static COLORREF gCustomColours[kCustomColourCount];
static const int kTestBitmapSize = 16;

// The handles are dropped here, not deleted, so live brushes and the caption font must go through
// DeleteColoursAndCaptionFont first.
void ResetColourState() {
  ZeroMemory(&gColours, sizeof(gColours));
  // Zero is neither mode, and OnChooseColour would take it for the many-colours one.
  gColours.scheme.colourMode = kColourModeFew;
  ZeroMemory(gCustomColours, sizeof(gCustomColours));
}
static const DWORD kChooseColorSize = 36;
static const DWORD kChooserFlagsFew = CC_RGBINIT | CC_PREVENTFULLOPEN;   // 5
static const DWORD kChooserFlagsMany = CC_RGBINIT | CC_FULLOPEN;         // 3

// The depth is read off a small bitmap made to match the screen; without a device context or a
// bitmap the mode keeps its earlier value.
static void TestScreenDepth() {
  HDC screen = GetDC(NULL);
  if (screen == NULL) {
    return;
  }
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kTestBitmapSize, kTestBitmapSize);
  if (bitmap != NULL) {
    BITMAP description;
    // Should GetObjectA fail, the zeros give a depth of 0 and so the few-colours mode.
    ZeroMemory(&description, sizeof(description));
    GetObjectA(bitmap, sizeof(description), &description);
    DeleteObject(bitmap);
    gColours.scheme.colourMode = ColourModeForDepth(description.bmPlanes, description.bmBitsPixel);
  }
  ReleaseDC(NULL, screen);
}

static void ReadStoredColours() {
  long value = 0;
  if (ReadSettingNumber(kMainSection, kTextColourKey, kGlobalKeyReadSize, &value)) {
    gColours.scheme.textColour = static_cast<ColourValue>(value);
  }
  if (ReadSettingNumber(kMainSection, kBackColourKey, kGlobalKeyReadSize, &value)) {
    gColours.scheme.noteColour = static_cast<ColourValue>(value);
    // Only the note and text colours are stored, so caption and shadow are worked out again; with
    // no stored background the mode's defaults stay.
    DeriveCaptionColours(&gColours.scheme);
  }
}

// Overwrites three handles without deleting them, so a caller replacing live brushes deletes the
// old ones first.
static void CreateSchemeBrushes() {
  gColours.noteBrush = CreateSolidBrush(gColours.scheme.noteColour);
  gColours.shadowBrush = CreateSolidBrush(gColours.scheme.shadowColour);
  gColours.captionBrush = CreateSolidBrush(gColours.scheme.captionColour);
}

// The order matters: the tested mode picks the defaults, stored values then override them, and the
// scheme's brushes come last because a brush keeps the colour it was created with.
void SetUpColoursAndBrushes() {
  TestScreenDepth();
  SetDefaultColours(&gColours.scheme, gColours.scheme.colourMode);
  ReadStoredColours();
  gColours.redBrush = CreateSolidBrush(RGB(255, 0, 0));
  gColours.greenBrush = CreateSolidBrush(RGB(0, 255, 0));
  gColours.blueBrush = CreateSolidBrush(RGB(0, 0, 255));
  gColours.yellowBrush = CreateSolidBrush(RGB(255, 255, 0));
  CreateSchemeBrushes();
}

void DeleteColoursAndCaptionFont() {
  DeleteObject(gColours.captionFont);
  DeleteObject(gColours.noteBrush);
  DeleteObject(gColours.captionBrush);
  DeleteObject(gColours.redBrush);
  DeleteObject(gColours.greenBrush);
  DeleteObject(gColours.shadowBrush);
  DeleteObject(gColours.yellowBrush);
  DeleteObject(gColours.blueBrush);
}

// The background colour fills behind the characters and the returned brush the rest of the editor,
// so both must carry the note colour.
LRESULT OnCtlColorEdit(HDC dc) {
  SetTextColor(dc, gColours.scheme.textColour);
  SetBkColor(dc, gColours.scheme.noteColour);
  return reinterpret_cast<LRESULT>(gColours.noteBrush);
}

void OnChooseColour(HWND window, int command) {
  CHOOSECOLORA chooser;
  ZeroMemory(&chooser, sizeof(chooser));
  chooser.lStructSize = kChooseColorSize;
  chooser.hwndOwner = window;
  chooser.rgbResult =
      command == IDM_BACK_COLOUR ? gColours.scheme.noteColour : gColours.scheme.textColour;
  chooser.lpCustColors = gCustomColours;
  chooser.Flags =
      gColours.scheme.colourMode == kColourModeFew ? kChooserFlagsFew : kChooserFlagsMany;
  BeginDialogsInFront(window);
  const BOOL chosen = ChooseColourDialog(&chooser);
  EndDialogsInFront();
  if (!chosen) {
    return;
  }
  // Without this mark SaveEveryNote leaves the stored colours as they are.
  gColours.coloursChanged = 1;
  if (command == IDM_BACK_COLOUR) {
    gColours.scheme.noteColour = chooser.rgbResult;
    // These three depend on the note colour and go before CreateSchemeBrushes overwrites their
    // handles; the red, green, blue and yellow ones stay.
    DeleteObject(gColours.noteBrush);
    DeleteObject(gColours.captionBrush);
    DeleteObject(gColours.shadowBrush);
    DeriveCaptionColours(&gColours.scheme);
    CreateSchemeBrushes();
  } else {
    gColours.scheme.textColour = chooser.rgbResult;
  }
  // Every note is saved and hidden; it shows the new colours when it is opened again.
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated) {
      // CloseNote has run by the time this returns; a note that could not be saved stays on
      // screen.
      SendMessageA(gNoteSlots[i].window, WM_CLOSE, 0, 0);
    }
  }
}
