// One settings key answered from its whole section, as read by GetPrivateProfileSectionA,
// with the answer a GetPrivateProfileStringA call for that key gives; the section is indexed
// once, so that each key looked up compares names of its own length only.
//   CountSectionEntries, IndexSectionEntries, FindSectionValue, FindSectionText,
//   IsSectionFindable
#include "store/store.h"

#include <string.h>

static const char kCommentMark = ';';

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

static char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A text between `begin` and `end` with its blanks on both sides left out.
struct Span {
  const char* begin;
  const char* end;
};

static Span Trimmed(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) {
    ++begin;
  }
  while (end > begin && IsBlank(end[-1])) {
    --end;
  }
  Span span = {begin, end};
  return span;
}

static bool SameName(Span stored, Span wanted) {
  if (stored.end - stored.begin != wanted.end - wanted.begin) {
    return false;
  }
  for (const char *s = stored.begin, *w = wanted.begin; s < stored.end; ++s, ++w) {
    if (LowerAscii(*s) != LowerAscii(*w)) {
      return false;
    }
  }
  return true;
}

static bool IsQuote(char c) { return c == '"' || c == '\''; }

// The platform drops a value's opening quote when the value ends in the same quote, copies
// what follows as far as the buffer allows, and drops the last character copied only when
// the buffer was big enough for the whole rest: so a quoted value one character too long
// for the buffer loses one more character than an unquoted one would.
static DWORD CopyValue(Span value, char* buffer, DWORD size) {
  DWORD length = static_cast<DWORD>(value.end - value.begin);
  bool quoted = length >= 2 && IsQuote(*value.begin) && value.end[-1] == *value.begin;
  const char* from = value.begin;
  if (quoted) {
    ++from;
    --length;
  }
  DWORD copied = length < size - 1 ? length : size - 1;
  if (quoted && size >= length && copied > 0) {
    --copied;
  }
  memcpy(buffer, from, copied);
  buffer[copied] = '\0';
  return copied;
}

bool IsSectionFindable(const char* key) {
  if (key == nullptr) {
    return false;
  }
  Span wanted = Trimmed(key, key + strlen(key));
  return wanted.begin == wanted.end || *wanted.begin != kCommentMark;
}

DWORD CountSectionEntries(const char* text) {
  DWORD count = 0;
  for (const char* entry = text; *entry != '\0'; entry += strlen(entry) + 1) {
    ++count;
  }
  return count;
}

void IndexSectionEntries(const char* text, SectionEntry* index) {
  const char* end = nullptr;
  for (const char* entry = text; *entry != '\0'; entry = end + 1, ++index) {
    const size_t length = strlen(entry);
    end = entry + length;
    const char* equals = static_cast<const char*>(memchr(entry, '=', length));
    Span name = Trimmed(entry, equals != nullptr ? equals : end);
    index->nameAt = static_cast<DWORD>(name.begin - text);
    index->nameLength = static_cast<DWORD>(name.end - name.begin);
    index->valueAt = kNoEntryValue;
    index->valueLength = 0;
    if (equals != nullptr) {
      Span value = Trimmed(equals + 1, end);
      index->valueAt = static_cast<DWORD>(value.begin - text);
      index->valueLength = static_cast<DWORD>(value.end - value.begin);
    }
  }
}

// The trimmed value of the first entry the key names; false when none does, or when that
// entry has no "=": a line without one names a key without a value, and the read gives the
// default.
static bool FindEntryValue(const SectionEntries& section, const char* key, Span* value) {
  if (section.text == nullptr || key == nullptr) {
    return false;
  }
  const Span wanted = Trimmed(key, key + strlen(key));
  for (DWORD i = 0; i < section.count; ++i) {
    const SectionEntry& entry = section.index[i];
    const char* name = section.text + entry.nameAt;
    Span stored = {name, name + entry.nameLength};
    if (!SameName(stored, wanted)) {
      continue;
    }
    if (entry.valueAt == kNoEntryValue) {
      return false;
    }
    value->begin = section.text + entry.valueAt;
    value->end = value->begin + entry.valueLength;
    return true;
  }
  return false;
}

DWORD FindSectionValue(const SectionEntries& section, const char* key, char* buffer,
                       DWORD size) {
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  buffer[0] = '\0';
  Span value;
  return FindEntryValue(section, key, &value) ? CopyValue(value, buffer, size) : 0;
}

bool FindSectionText(const SectionEntries& section, const char* key, const char** text,
                     DWORD* length) {
  Span value;
  if (!FindEntryValue(section, key, &value)) {
    return false;
  }
  // What CopyValue leaves when the buffer holds the whole value: matching quotes go.
  DWORD whole = static_cast<DWORD>(value.end - value.begin);
  if (whole >= 2 && IsQuote(*value.begin) && value.end[-1] == *value.begin) {
    *text = value.begin + 1;
    *length = whole - 2;
  } else {
    *text = value.begin;
    *length = whole;
  }
  return true;
}
