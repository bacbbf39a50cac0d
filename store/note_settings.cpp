// The note keys of a note's settings section: one row per key, in the order SaveNote writes
// them, walked by the reader at note creation and by the writer alike, so a key is added in
// one line. Page titles and texts have keys of their own (settings.cpp, side_file.cpp).
//   ReadNoteSettings, WriteNoteSettings
#include "store/note_store.h"

#include <stddef.h>
#include <string.h>

#ifdef _WIN32
static_assert(kPlatformPlacement == CW_USEDEFAULT, "an unstored place is the platform's");
static_assert(kDefaultFontWeight == FW_NORMAL, "an unstored weight is the normal one");
static_assert(kFaceNameSize == LF_FACESIZE, "a face name has the platform's room");
#endif

enum NoteKeyType {
  kLongKey,      // a 32-bit number, "%ld"
  kByteKey,      // the low byte of the number read
  kCheckedKey,   // a number the reader checks itself (CheckedNumber)
  kTextKey,      // a string, copied cut to its field
};

enum NoteKeyScope {
  kEveryNote,
  kWhenShown,    // written only for a note opened since its last save
  kMainNote,     // the main note's own keys
};

struct NoteKey {
  const char* name;
  NoteKeyType type;
  NoteKeyScope scope;
  bool isRead;         // Page is written but never read: a note starts at its first page
  long defaultValue;   // numbers; a text's default is empty
  size_t field;        // where the value lives in NoteSettings
  size_t fieldSize;
};

// Every key is read with a buffer of this size.
static const DWORD kNoteKeyReadSize = 80;
static const long kDefaultFontHeight = 16;

#define NOTE_FIELD(member) \
  offsetof(NoteSettings, member), sizeof(static_cast<NoteSettings*>(nullptr)->member)

static const NoteKey kNoteKeys[] = {
    {"TopMost", kByteKey, kEveryNote, true, 1, NOTE_FIELD(topMost)},
    {"PosX", kCheckedKey, kWhenShown, true, kPlatformPlacement, NOTE_FIELD(posX)},
    {"PosY", kCheckedKey, kWhenShown, true, kPlatformPlacement, NOTE_FIELD(posY)},
    {"SizeX", kCheckedKey, kWhenShown, true, kDefaultNoteSize, NOTE_FIELD(sizeX)},
    {"SizeY", kCheckedKey, kWhenShown, true, kDefaultNoteSize, NOTE_FIELD(sizeY)},
    {"Page", kLongKey, kWhenShown, false, 0, NOTE_FIELD(page)},
    {"lfHeight", kLongKey, kEveryNote, true, kDefaultFontHeight, NOTE_FIELD(font.lfHeight)},
    {"lfWidth", kLongKey, kEveryNote, true, 0, NOTE_FIELD(font.lfWidth)},
    {"lfEscapement", kLongKey, kEveryNote, true, 0, NOTE_FIELD(font.lfEscapement)},
    {"lfOrientation", kLongKey, kEveryNote, true, 0, NOTE_FIELD(font.lfOrientation)},
    {"lfWeight", kLongKey, kEveryNote, true, kDefaultFontWeight, NOTE_FIELD(font.lfWeight)},
    {"lfItalic", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfItalic)},
    {"lfUnderline", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfUnderline)},
    {"lfStrikeOut", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfStrikeOut)},
    {"lfOutPrecision", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfOutPrecision)},
    {"lfClipPrecision", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfClipPrecision)},
    {"lfQuality", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfQuality)},
    {"lfPitchAndFamily", kByteKey, kEveryNote, true, 0, NOTE_FIELD(font.lfPitchAndFamily)},
    {"lfFaceName", kTextKey, kEveryNote, true, 0, NOTE_FIELD(font.lfFaceName)},
    {"ShowStartup", kByteKey, kMainNote, true, 1, NOTE_FIELD(showStartup)},
    {"OneTray", kByteKey, kMainNote, true, 0, NOTE_FIELD(oneTray)},
};

#undef NOTE_FIELD

static void* FieldOf(NoteSettings* settings, const NoteKey& key) {
  return reinterpret_cast<char*>(settings) + key.field;
}

static const void* FieldOf(const NoteSettings& settings, const NoteKey& key) {
  return reinterpret_cast<const char*>(&settings) + key.field;
}

static bool AppliesTo(const NoteKey& key, bool isMainNote) {
  return key.scope != kMainNote || isMainNote;
}

static void SetNumber(NoteSettings* settings, const NoteKey& key, long value, bool isRead) {
  void* field = FieldOf(settings, key);
  if (key.type == kByteKey) {
    *static_cast<BYTE*>(field) = static_cast<BYTE>(value & 0xFF);
  } else if (key.type == kCheckedKey) {
    CheckedNumber* number = static_cast<CheckedNumber*>(field);
    number->value = static_cast<LONG>(value);
    number->isRead = isRead ? 1 : 0;
  } else {
    *static_cast<LONG*>(field) = static_cast<LONG>(value);
  }
}

static long NumberOf(const NoteSettings& settings, const NoteKey& key) {
  const void* field = FieldOf(settings, key);
  if (key.type == kByteKey) {
    return *static_cast<const BYTE*>(field);
  }
  if (key.type == kCheckedKey) {
    return static_cast<const CheckedNumber*>(field)->value;
  }
  return *static_cast<const LONG*>(field);
}

void ReadNoteSettings(const char* section, bool isMainNote, NoteSettings* settings) {
  memset(settings, 0, sizeof(*settings));
  char value[kNoteKeyReadSize];
  for (const NoteKey& key : kNoteKeys) {
    if (key.type != kTextKey) {
      SetNumber(settings, key, key.defaultValue, false);
    }
    if (!key.isRead || !AppliesTo(key, isMainNote)) {
      continue;
    }
    if (ReadSettingsValue(section, key.name, value, sizeof value, gSettingsFileName) == 0) {
      continue;
    }
    if (key.type == kTextKey) {
      // A text longer than its field is cut to fit: for a face name the font mapper then
      // picks the nearest face, which is kinder than dropping the user's choice.
      char* field = static_cast<char*>(FieldOf(settings, key));
      strncpy(field, value, key.fieldSize - 1);
      field[key.fieldSize - 1] = '\0';
    } else {
      SetNumber(settings, key, ParseLong(value), true);
    }
    if (key.field == offsetof(NoteSettings, font.lfHeight)) {
      settings->isFontHeightStored = 1;
    }
  }
}

void WriteNoteSettings(const char* section, bool isMainNote, bool wasShown,
                       const NoteSettings& settings) {
  for (const NoteKey& key : kNoteKeys) {
    if (!AppliesTo(key, isMainNote) || (key.scope == kWhenShown && !wasShown)) {
      continue;
    }
    if (key.type == kTextKey) {
      WriteSettingsValue(gSettingsFileName, section, key.name,
                         static_cast<const char*>(FieldOf(settings, key)));
    } else {
      WriteSettingNumber(section, key.name, NumberOf(settings, key));
    }
  }
}
