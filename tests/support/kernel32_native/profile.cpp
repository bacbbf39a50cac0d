// Native stand-in for the private-profile functions, with the behaviour the program relies
// on from Windows: a bare file name lives in the Windows directory, a name with a directory
// part is a path; sections and keys match without regard to case; blanks around names and
// values are trimmed; a value in quotes comes back without them; a key without "=" reads as
// the default; a section lists its entries without the comment lines; a NULL value removes
// the key and a NULL key the section; new keys go to the end of their section.
// Each call reads and parses its file afresh, as Windows keeps no copy either; the same
// answers are given over a file's text for the fuzzers (profile_text.h).
//   GetPrivateProfileStringA, GetPrivateProfileSectionA, WritePrivateProfileStringA,
//   ParseProfileText, ProfileTextString, ProfileTextSection, WriteProfileText
#include "kernel32_native.h"
#include "profile_text.h"
#include "stand_in.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>


// A stretch of the parsed copy's bytes: a line, or a name or value within one.
struct Span {
  size_t at;
  size_t length;
};

// The lines point into the parsed bytes rather than owning copies, so that a parse costs
// no allocation per line.
struct ProfileLine {
  Span text;             // the line as stored, without its line end
  bool isSection;        // "[name]"
  bool isEntry;          // "key=value" or a bare word
  Span name;             // section or key name, trimmed
  bool hasValue;
  Span value;            // trimmed
};

// A settings file parsed: its bytes, their lines and where the sections begin, so that a
// lookup passes over the headers alone. While a write changes the lines, the lines it makes
// are added after the file's bytes; the save then puts every line in the order it stands
// and the bytes are the file's again. One is parsed at a time, kept for its room.
struct ParsedFile {
  std::string content;
  std::vector<ProfileLine> lines;
  std::vector<size_t> headers;   // the section lines' indexes, in order
};
static ParsedFile sParsed;
static const char kLineEnd[] = "\r\n";

static bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

static std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// A wanted name with its blanks trimmed, found once per lookup rather than per line compared.
struct WantedName {
  const char* text;
  size_t length;
};

static WantedName TrimmedName(const char* name) {
  size_t length = strlen(name);
  while (length > 0 && IsBlank(name[0])) {
    ++name;
    --length;
  }
  while (length > 0 && IsBlank(name[length - 1])) {
    --length;
  }
  WantedName wanted = {name, length};
  return wanted;
}

static const char* BytesOf(const ParsedFile& file, Span span) {
  return file.content.data() + span.at;
}

static std::string TextOf(const ParsedFile& file, Span span) {
  return file.content.substr(span.at, span.length);
}

// Compared as C strings, as the names are handed in: a stored name ends at a NUL it holds.
static bool SameName(const ParsedFile& file, Span stored, const WantedName& wanted) {
  const char* name = BytesOf(file, stored);
  if (stored.length < wanted.length ||
      (stored.length > wanted.length && name[wanted.length] != '\0')) {
    return false;
  }
  return strncasecmp(name, wanted.text, wanted.length) == 0;
}

// The host path of a settings file, made in place: no second path buffer on a call that
// every profile function makes.
static bool ResolveProfilePath(const char* fileName, char* hostPath, size_t size) {
  if (fileName == nullptr || fileName[0] == '\0') {
    return false;
  }
  bool hasDirectory = strpbrk(fileName, "\\/:") != nullptr;
  if (hasDirectory) {
    DWORD length = GetFullPathNameA(fileName, (DWORD)size, hostPath, nullptr);
    if (length == 0 || length >= size) {
      return false;
    }
  } else {
    UINT length = GetWindowsDirectoryA(hostPath, (UINT)size);
    if (length == 0 || length + 1 + strlen(fileName) >= size) {
      return false;
    }
    strcat(hostPath, "\\");
    strcat(hostPath, fileName);
  }
  for (char* separator = strchr(hostPath, '\\'); separator != nullptr;
       separator = strchr(separator + 1, '\\')) {
    *separator = '/';
  }
  return true;
}

// The bytes between begin and end without the blanks around them.
static Span TrimmedSpan(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  Span span = {begin, end - begin};
  return span;
}

// The first `wanted` in [begin, end), or end.
static size_t FindIn(const std::string& text, size_t begin, size_t end, char wanted) {
  const void* found = memchr(text.data() + begin, wanted, end - begin);
  return found != nullptr ? (size_t)(static_cast<const char*>(found) - text.data()) : end;
}

// The line that is text[lineBegin, lineEnd).
static ProfileLine ParseLineAt(const std::string& text, size_t lineBegin, size_t lineEnd) {
  ProfileLine line;
  line.text.at = lineBegin;
  line.text.length = lineEnd - lineBegin;
  line.isSection = false;
  line.isEntry = false;
  line.hasValue = false;
  line.name.at = lineBegin;
  line.name.length = 0;
  line.value.at = lineBegin;
  line.value.length = 0;
  Span trimmed = TrimmedSpan(text, lineBegin, lineEnd);
  if (trimmed.length == 0) {
    return line;
  }
  size_t begin = trimmed.at;
  size_t end = trimmed.at + trimmed.length;
  // "[name" without its closing bracket is an entry like any other line. Neither bracket
  // nor "=" is a blank, so what is found from begin on lies before end.
  size_t close = FindIn(text, begin, lineEnd, ']');
  if (text[begin] == '[' && close != lineEnd) {
    line.isSection = true;
    line.name = TrimmedSpan(text, begin + 1, close);
    return line;
  }
  line.isEntry = true;
  size_t equals = FindIn(text, begin, lineEnd, '=');
  if (equals == lineEnd) {
    line.name = trimmed;
  } else {
    line.name = TrimmedSpan(text, begin, equals);
    line.hasValue = true;
    line.value = TrimmedSpan(text, equals + 1, end);
  }
  return line;
}

// A line a write makes: its text goes after the bytes the lines point into.
static ProfileLine AddLine(ParsedFile* file, const std::string& raw) {
  size_t at = file->content.size();
  file->content += raw;
  return ParseLineAt(file->content, at, file->content.size());
}

static void IndexSections(ParsedFile* file) {
  file->headers.clear();
  for (size_t i = 0; i < file->lines.size(); ++i) {
    if (file->lines[i].isSection) {
      file->headers.push_back(i);
    }
  }
}

// The lines of `bytes`, which the parse takes over.
static ParsedFile& Parse(std::string* bytes) {
  sParsed.lines.clear();
  size_t start = 0;
  while (start < bytes->size()) {
    size_t end = FindIn(*bytes, start, bytes->size(), '\n');
    size_t lineEnd = end > start && (*bytes)[end - 1] == '\r' ? end - 1 : end;
    sParsed.lines.push_back(ParseLineAt(*bytes, start, lineEnd));
    start = end + 1;
  }
  sParsed.content.swap(*bytes);
  IndexSections(&sParsed);
  return sParsed;
}

// A file that cannot be read has no lines.
static ParsedFile& ParsedProfile(const char* hostPath) {
  std::string bytes;
  ReadHostFile(hostPath, &bytes);
  return Parse(&bytes);
}

void ParseProfileText(const std::string& bytes) {
  std::string copy(bytes);
  Parse(&copy);
}

// The file's text as the lines, changed in place, now stand; the lines then point into it.
static void Serialise(ParsedFile* file, std::string* content) {
  // Every line's text lies in the parsed bytes; each gains a CR LF.
  content->clear();
  content->reserve(file->content.size() + file->lines.size() * (sizeof kLineEnd - 1));
  for (ProfileLine& line : file->lines) {
    // The line moves to where it now stands in the file, its name and value with it.
    size_t at = content->size();
    content->append(file->content, line.text.at, line.text.length);
    *content += kLineEnd;
    line.name.at = at + (line.name.at - line.text.at);
    line.value.at = at + (line.value.at - line.text.at);
    line.text.at = at;
  }
  file->content = *content;
  IndexSections(file);
}

// The lines of one section: its first header and one past its last line, both lines.size()
// when the file has no such section.
struct SectionLines {
  size_t header;
  size_t end;
};

static SectionLines FindSection(const ParsedFile& file, const char* section) {
  const WantedName wanted = TrimmedName(section);
  const std::vector<size_t>& headers = file.headers;
  for (size_t i = 0; i < headers.size(); ++i) {
    if (SameName(file, file.lines[headers[i]].name, wanted)) {
      SectionLines found = {headers[i],
                            i + 1 < headers.size() ? headers[i + 1] : file.lines.size()};
      return found;
    }
  }
  SectionLines missing = {file.lines.size(), file.lines.size()};
  return missing;
}

static size_t FindKey(const ParsedFile& file, const SectionLines& section, const char* key) {
  const WantedName wanted = TrimmedName(key);
  for (size_t i = section.header + 1; i < section.end; ++i) {
    if (file.lines[i].isEntry && SameName(file, file.lines[i].name, wanted)) {
      return i;
    }
  }
  return file.lines.size();
}

static DWORD CopyValue(const char* value, size_t valueLength, LPSTR buffer, DWORD size) {
  size_t length = valueLength < size - 1 ? valueLength : size - 1;
  memcpy(buffer, value, length);
  buffer[length] = '\0';
  return (DWORD)length;
}

// Windows drops the opening quote of a value that ends in the same quote, copies the rest
// as far as the buffer allows and then drops the last character copied, but only when the
// buffer held the whole rest: a quoted value one character too long for the buffer comes
// back one character shorter than the cut alone would make it.
static DWORD CopyQuotedValue(const char* value, size_t length, LPSTR buffer, DWORD size) {
  bool quoted = length >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value[length - 1] == value[0];
  if (!quoted) {
    return CopyValue(value, length, buffer, size);
  }
  size_t restLength = length - 1;
  DWORD copied = CopyValue(value + 1, restLength, buffer, size);
  if (size >= restLength && copied > 0) {
    buffer[--copied] = '\0';
  }
  return copied;
}

// A list of names written as Windows lists sections and keys: each name with its NUL, and a
// final extra NUL; a list cut short ends in two NULs and reports size - 2. A section's
// entries count as cut unless one byte is left over (`spare`), so a list that fits exactly
// reports size - 2 too. Names go straight into the buffer, each from up to three pieces.
struct NameList {
  LPSTR buffer;
  DWORD size;
  DWORD spare;
  DWORD used;
  DWORD names;
  bool cut;
};

struct Piece {
  const char* bytes;
  size_t length;
};

static NameList StartNameList(LPSTR buffer, DWORD size, DWORD spare) {
  NameList list = {buffer, size, spare, 0, 0, false};
  return list;
}

// Copies the first `count` bytes of the pieces, one after another, to `to`.
static void CopyPieces(const Piece* pieces, int pieceCount, size_t count, char* to) {
  for (int i = 0; i < pieceCount && count > 0; ++i) {
    size_t piece = pieces[i].length < count ? pieces[i].length : count;
    memcpy(to, pieces[i].bytes, piece);
    to += piece;
    count -= piece;
  }
}

static void AddName(NameList* list, const Piece* pieces, int pieceCount) {
  ++list->names;
  if (list->cut || list->size < 2) {
    return;
  }
  size_t length = 0;
  for (int i = 0; i < pieceCount; ++i) {
    length += pieces[i].length;
  }
  const DWORD size = list->size;
  if (list->used + length + 1 + list->spare > size - 1) {
    size_t room = list->used < size - 2 ? size - 2 - list->used : 0;
    CopyPieces(pieces, pieceCount, room, list->buffer + list->used);
    list->cut = true;
    return;
  }
  CopyPieces(pieces, pieceCount, length, list->buffer + list->used);
  list->buffer[list->used + length] = '\0';
  list->used += (DWORD)length + 1;
}

static void AddSpan(NameList* list, const ParsedFile& file, Span name) {
  Piece piece = {BytesOf(file, name), name.length};
  AddName(list, &piece, 1);
}

static DWORD EndNameList(NameList* list) {
  if (list->size < 2) {
    list->buffer[0] = '\0';
    return 0;
  }
  if (list->cut) {
    list->buffer[list->size - 2] = '\0';
    list->buffer[list->size - 1] = '\0';
    return list->size - 2;
  }
  list->buffer[list->used] = '\0';
  return list->used;
}

static DWORD StringFrom(const ParsedFile& file, LPCSTR section, LPCSTR key,
                        LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  const std::vector<ProfileLine>& lines = file.lines;
  if (section == nullptr) {
    NameList names = StartNameList(buffer, size, 0);
    for (size_t header : file.headers) {
      AddSpan(&names, file, lines[header].name);
    }
    return EndNameList(&names);
  }
  const SectionLines found = FindSection(file, section);
  if (key == nullptr) {
    NameList names = StartNameList(buffer, size, 0);
    for (size_t i = found.header + 1; i < found.end; ++i) {
      if (lines[i].isEntry) {
        AddSpan(&names, file, lines[i].name);
      }
    }
    return EndNameList(&names);
  }
  if (found.header < lines.size()) {
    size_t entry = FindKey(file, found, key);
    if (entry < lines.size() && lines[entry].hasValue) {
      return CopyQuotedValue(BytesOf(file, lines[entry].value), lines[entry].value.length,
                             buffer, size);
    }
  }
  // Windows hands back the default with its trailing blanks removed.
  const char* fallback = defaultValue != nullptr ? defaultValue : "";
  size_t length = strlen(fallback);
  while (length > 0 && IsBlank(fallback[length - 1])) {
    --length;
  }
  return CopyValue(fallback, length, buffer, size);
}


DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  // A file that cannot be read gives what a missing one gives: the default, empty lists.
  bool unreadable = NativeCallFails(kNativeGetProfileString);
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  static const ParsedFile kNoFile = {};
  char hostPath[kHostPathSize];
  const ParsedFile& file = !unreadable && ResolveProfilePath(fileName, hostPath, sizeof hostPath)
                               ? ParsedProfile(hostPath)
                               : kNoFile;
  return StringFrom(file, section, key, defaultValue, buffer, size);
}

DWORD ProfileTextString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                        DWORD size) {
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  return StringFrom(sParsed, section, key, defaultValue, buffer, size);
}

static const DWORD kSectionSpareByte = 1;

static bool IsComment(const ParsedFile& file, const ProfileLine& line) {
  return line.isEntry && line.name.length > 0 && *BytesOf(file, line.name) == ';';
}

// The entries as "name=value", or the bare name of a line without "=", blanks trimmed and
// quotes kept; a cut list ends in two NULs and reports two less than the buffer, an empty
// one is two NULs.
static DWORD SectionFrom(const ParsedFile& file, LPCSTR section, LPSTR buffer, DWORD size) {
  const std::vector<ProfileLine>& lines = file.lines;
  NameList entries = StartNameList(buffer, size, kSectionSpareByte);
  const SectionLines found = section != nullptr ? FindSection(file, section)
                                                : SectionLines{lines.size(), lines.size()};
  for (size_t i = found.header + 1; i < found.end; ++i) {
    const ProfileLine& line = lines[i];
    if (line.isEntry && !IsComment(file, line)) {
      Piece entry[] = {{BytesOf(file, line.name), line.name.length},
                       {"=", 1},
                       {BytesOf(file, line.value), line.value.length}};
      AddName(&entries, entry, line.hasValue ? 3 : 1);
    }
  }
  DWORD length = EndNameList(&entries);
  if (entries.names == 0 && size >= 2) {
    buffer[1] = '\0';
  }
  return length;
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  // A file that cannot be read lists nothing, as a missing one does.
  bool unreadable = NativeCallFails(kNativeGetProfileSection);
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  static const ParsedFile kNoFile = {};
  char hostPath[kHostPathSize];
  const ParsedFile& file =
      !unreadable && section != nullptr && ResolveProfilePath(fileName, hostPath, sizeof hostPath)
          ? ParsedProfile(hostPath)
          : kNoFile;
  return SectionFrom(file, section, buffer, size);
}

DWORD ProfileTextSection(LPCSTR section, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  return SectionFrom(sParsed, section, buffer, size);
}

// Makes the write in the lines; false when it changes nothing.
static bool ChangeLines(ParsedFile* file, LPCSTR section, LPCSTR key, LPCSTR value) {
  std::vector<ProfileLine>& lines = file->lines;
  const SectionLines found = FindSection(*file, section);
  if (key == nullptr) {
    if (found.header == lines.size()) {
      return false;
    }
    lines.erase(lines.begin() + (long)found.header, lines.begin() + (long)found.end);
    return true;
  }
  if (value == nullptr) {
    if (found.header == lines.size()) {
      return false;
    }
    size_t entry = FindKey(*file, found, key);
    if (entry == lines.size()) {
      return false;
    }
    lines.erase(lines.begin() + (long)entry);
    return true;
  }
  std::string keyName = Trimmed(key);
  if (found.header == lines.size()) {
    lines.push_back(AddLine(file, "[" + Trimmed(section) + "]"));
    lines.push_back(AddLine(file, keyName + "=" + value));
    return true;
  }
  size_t entry = FindKey(*file, found, key);
  if (entry < lines.size()) {
    // The stored spelling of the key is kept, as Windows keeps it.
    lines[entry] = AddLine(file, TextOf(*file, lines[entry].name) + "=" + value);
    return true;
  }
  size_t insertAt = found.header + 1;
  for (size_t i = found.header + 1; i < found.end; ++i) {
    if (lines[i].isEntry) {
      insertAt = i + 1;
    }
  }
  lines.insert(lines.begin() + (long)insertAt, AddLine(file, keyName + "=" + value));
  return true;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (NativeCallFails(kNativeWriteProfileString)) {
    return FALSE;
  }
  if (section == nullptr) {
    // With everything NULL Windows only flushes its cache; this stand-in keeps none.
    return key == nullptr && value == nullptr && fileName == nullptr ? TRUE : FALSE;
  }
  char hostPath[kHostPathSize];
  if (!ResolveProfilePath(fileName, hostPath, sizeof hostPath)) {
    return FALSE;
  }
  ParsedFile& file = ParsedProfile(hostPath);
  if (!ChangeLines(&file, section, key, value)) {
    return TRUE;
  }
  std::string content;
  Serialise(&file, &content);
  return WriteHostFile(hostPath, content) ? TRUE : FALSE;
}

BOOL WriteProfileText(LPCSTR section, LPCSTR key, LPCSTR value, std::string* bytes) {
  if (section == nullptr) {
    return FALSE;
  }
  if (ChangeLines(&sParsed, section, key, value)) {
    Serialise(&sParsed, bytes);
  } else {
    *bytes = sParsed.content;
  }
  return TRUE;
}
