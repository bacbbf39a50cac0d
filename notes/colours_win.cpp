// The colour scheme on screen: start-up test and brushes, the editor's colours and the
// colour chooser commands.
//   SetUpColoursAndBrushes, DeleteColoursAndCaptionFont, OnCtlColorEdit, OnChooseColour,
//   ResetColourState
#include "app/slots.h"
#include "notes/notes.h"
#include "platform/common_dialogs.h"
#include "platform/front_dialogs.h"
#include "resources/ids.h"
#include "store/store.h"

// Builds the scheme at start-up in layers: screen depth picks the defaults, stored settings
// override them, and brushes are made from the outcome. Later the chooser changes one colour,
// rebuilds the brushes that depend on it and closes the created notes. The brushes are shared
// globals, so a colour and its brush must change together.
HBRUSH gNoteBrush, gCaptionBrush, gShadowBrush;
HBRUSH gRedBrush, gGreenBrush, gBlueBrush, gYellowBrush;
BYTE gColoursChanged;

static const int kCustomColourCount = 16;
static COLORREF gCustomColours[kCustomColourCount];
static const int kTestBitmapSize = 16;

void ResetColourState() {
  // Handles are only forgotten here, so brushes and font still alive must be deleted first or they
  // leak.
  gNoteBrush = gCaptionBrush = gShadowBrush = NULL;
  gRedBrush = gGreenBrush = gBlueBrush = gYellowBrush = NULL;
  gCaptionFont = NULL;
  gColoursChanged = 0;
  ZeroMemory(gCustomColours, sizeof(gCustomColours));
  ResetColourScheme();
}
static const DWORD kChooseColorSize = 36;
static const DWORD kChooserFlagsFew = CC_RGBINIT | CC_PREVENTFULLOPEN;   // 5
static const DWORD kChooserFlagsMany = CC_RGBINIT | CC_FULLOPEN;         // 3

static void TestScreenDepth() {
  HDC screen = GetDC(NULL);
  if (screen == NULL) {
    return;
  }
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kTestBitmapSize, kTestBitmapSize);
  if (bitmap != NULL) {
    BITMAP description;
    // Zeroed so that a failed GetObjectA yields 0 planes times 0 bits, which selects the few mode.
    ZeroMemory(&description, sizeof(description));
    GetObjectA(bitmap, sizeof(description), &description);
    DeleteObject(bitmap);
    gColourMode = ColourModeForDepth(description.bmPlanes, description.bmBitsPixel);
  }
  ReleaseDC(NULL, screen);
}

static void ReadStoredColours() {
  long value = 0;
  if (ReadSettingNumber(kMainSection, kTextColourKey, kGlobalKeyReadSize, &value)) {
    textColour = static_cast<ColourValue>(value);
  }
  // The two settings are independent. Caption and shadow are derived only when a back colour was
  // read; otherwise the fixed defaults of the mode stay.
  if (ReadSettingNumber(kMainSection, kBackColourKey, kGlobalKeyReadSize, &value)) {
    noteColour = static_cast<ColourValue>(value);
    DeriveCaptionColours();
  }
}

static void CreateSchemeBrushes() {
  gNoteBrush = CreateSolidBrush(noteColour);
  gShadowBrush = CreateSolidBrush(shadowColour);
  gCaptionBrush = CreateSolidBrush(captionColour);
}

void SetUpColoursAndBrushes() {
  TestScreenDepth();
  SetDefaultColours(gColourMode);
  ReadStoredColours();
  gRedBrush = CreateSolidBrush(RGB(255, 0, 0));
  gGreenBrush = CreateSolidBrush(RGB(0, 255, 0));
  gBlueBrush = CreateSolidBrush(RGB(0, 0, 255));
  gYellowBrush = CreateSolidBrush(RGB(255, 255, 0));
  CreateSchemeBrushes();
}

void DeleteColoursAndCaptionFont() {
  DeleteObject(gCaptionFont);
  DeleteObject(gNoteBrush);
  DeleteObject(gCaptionBrush);
  DeleteObject(gRedBrush);
  DeleteObject(gGreenBrush);
  DeleteObject(gShadowBrush);
  DeleteObject(gYellowBrush);
  DeleteObject(gBlueBrush);
}

LRESULT OnCtlColorEdit(HDC dc) {
  SetTextColor(dc, textColour);
  // The text background matches the returned brush, so the cells behind letters blend with the
  // rest of the editor. The brush stays owned here.
  SetBkColor(dc, noteColour);
  return reinterpret_cast<LRESULT>(gNoteBrush);
}

void OnChooseColour(HWND window, int command) {
  CHOOSECOLORA chooser;
  ZeroMemory(&chooser, sizeof(chooser));
  chooser.lStructSize = kChooseColorSize;
  chooser.hwndOwner = window;
  // With CC_RGBINIT this field is both the colour first selected and, after OK, the answer. A
  // command other than IDM_BACK_COLOUR is taken as the text colour.
  chooser.rgbResult = command == IDM_BACK_COLOUR ? noteColour : textColour;
  chooser.lpCustColors = gCustomColours;
  chooser.Flags = gColourMode == kColourModeFew ? kChooserFlagsFew : kChooserFlagsMany;
  BeginDialogsInFront(window);
  const BOOL chosen = ChooseColourDialog(&chooser);
  EndDialogsInFront();
  if (!chosen) {
    return;
  }
  // SaveEveryNote writes both colours only when this is set; a cancelled chooser returns before it
  // and changes nothing.
  gColoursChanged = 1;
  if (command == IDM_BACK_COLOUR) {
    noteColour = chooser.rgbResult;
    DeleteObject(gNoteBrush);
    DeleteObject(gCaptionBrush);
    DeleteObject(gShadowBrush);
    // Must follow the new noteColour and precede the brushes, which copy the colour values when
    // created.
    DeriveCaptionColours();
    CreateSchemeBrushes();
  } else {
    textColour = chooser.rgbResult;
  }
  // Every note is saved and hidden; it shows the new colours when it is opened again.
  for (int i = 0; i < kSlotCount; ++i) {
    // Sent rather than posted, so each close has finished before the next slot is examined. A note
    // whose text cannot be stored stays on screen.
    if (gNoteSlots[i].isCreated) {
      SendMessageA(gNoteSlots[i].window, WM_CLOSE, 0, 0);
    }
  }
}
