// Native stand-in for the private-profile functions, with the behaviour the program relies
// on from Windows: a bare file name lives in the Windows directory, a name with a directory
// part is a path; sections and keys match without regard to case; blanks around names and
// values are trimmed; a value in quotes comes back without them; a key without "=" reads as
// the default; a section lists its entries without the comment lines; a NULL value removes
// the key and a NULL key the section; new keys go to the end of their section.
//   GetPrivateProfileStringA, GetPrivateProfileSectionA, WritePrivateProfileStringA
#include "platform/kernel32.h"
#include "platform/host_files.h"
#include "platform/native_faults.h"
#include "platform/native_paths.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>


struct ProfileLine {
  std::string text;      // the line as stored, without its line end
  bool isSection;        // "[name]"
  bool isEntry;          // "key=value" or a bare word
  std::string name;      // section or key name, trimmed
  bool hasValue;
  std::string value;     // trimmed
};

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

// Compared as C strings, as the names are handed in: a stored name ends at a NUL it holds.
static bool SameName(const std::string& stored, const WantedName& wanted) {
  return strncasecmp(stored.c_str(), wanted.text, wanted.length) == 0 &&
         stored.c_str()[wanted.length] == '\0';
}

static bool ResolveProfilePath(const char* fileName, char* hostPath, size_t size) {
  if (fileName == nullptr || fileName[0] == '\0') {
    return false;
  }
  char windowsPath[kHostPathSize];
  bool hasDirectory = strpbrk(fileName, "\\/:") != nullptr;
  if (hasDirectory) {
    DWORD length = GetFullPathNameA(fileName, sizeof windowsPath, windowsPath, nullptr);
    if (length == 0 || length >= sizeof windowsPath) {
      return false;
    }
  } else {
    UINT length = GetWindowsDirectoryA(windowsPath, sizeof windowsPath);
    if (length == 0 || length + 1 + strlen(fileName) >= sizeof windowsPath) {
      return false;
    }
    strcat(windowsPath, "\\");
    strcat(windowsPath, fileName);
  }
  return ToHostPath(windowsPath, hostPath, size);
}

// The text between begin and end without the blanks around it.
static std::string TrimmedRange(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

static void ParseLineInto(std::string raw, ProfileLine* line) {
  line->isSection = false;
  line->isEntry = false;
  line->hasValue = false;
  line->name.clear();
  line->value.clear();
  size_t begin = 0;
  size_t end = raw.size();
  while (begin < end && IsBlank(raw[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(raw[end - 1])) {
    --end;
  }
  if (begin < end) {
    // "[name" without its closing bracket is an entry like any other line. Neither bracket
    // nor "=" is a blank, so what is found from begin on lies before end.
    size_t close = raw.find(']', begin);
    if (raw[begin] == '[' && close != std::string::npos) {
      line->isSection = true;
      line->name = TrimmedRange(raw, begin + 1, close);
    } else {
      line->isEntry = true;
      size_t equals = raw.find('=', begin);
      if (equals == std::string::npos) {
        line->name = raw.substr(begin, end - begin);
      } else {
        line->name = TrimmedRange(raw, begin, equals);
        line->hasValue = true;
        line->value = TrimmedRange(raw, equals + 1, end);
      }
    }
  }
  line->text.swap(raw);
}

static ProfileLine ParseLine(const std::string& raw) {
  ProfileLine line;
  ParseLineInto(raw, &line);
  return line;
}

// The last settings file parsed: its path, its bytes and their lines.
struct ParsedFile {
  std::string path;
  std::string content;
  std::vector<ProfileLine> lines;
};
static ParsedFile sParsed;

// The file is read on every call, but a content seen last time is not parsed again: a run
// of reads from one settings file costs one parse. A file that cannot be read has no lines.
static std::vector<ProfileLine>& ParsedProfile(const char* hostPath) {
  static std::string sRead;
  sRead.clear();
  HostReadFile(hostPath, &sRead);
  if (sRead == sParsed.content && sParsed.path == hostPath) {
    return sParsed.lines;
  }
  sParsed.lines.clear();
  size_t start = 0;
  while (start < sRead.size()) {
    size_t end = sRead.find('\n', start);
    if (end == std::string::npos) {
      end = sRead.size();
    }
    size_t lineEnd = end > start && sRead[end - 1] == '\r' ? end - 1 : end;
    sParsed.lines.emplace_back();
    ParseLineInto(sRead.substr(start, lineEnd - start), &sParsed.lines.back());
    start = end + 1;
  }
  sParsed.path = hostPath;
  sParsed.content.swap(sRead);
  return sParsed.lines;
}

// Writes the lines, changed in place in the parsed copy; that copy then stands for the file
// when the write went through, and is dropped when it did not.
static bool SaveProfile(const char* hostPath, const std::vector<ProfileLine>& lines) {
  std::string content;
  for (const ProfileLine& line : lines) {
    content += line.text;
    content += "\r\n";
  }
  if (!HostWriteFile(hostPath, content)) {
    sParsed.path.clear();
    sParsed.content.clear();
    sParsed.lines.clear();
    return false;
  }
  sParsed.content.swap(content);
  return true;
}

// Index of the first header of the section, or lines.size().
static size_t FindSection(const std::vector<ProfileLine>& lines, const char* section) {
  const WantedName wanted = TrimmedName(section);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].isSection && SameName(lines[i].name, wanted)) {
      return i;
    }
  }
  return lines.size();
}

// One past the last line that belongs to the section starting at header.
static size_t SectionEnd(const std::vector<ProfileLine>& lines, size_t header) {
  size_t end = header + 1;
  while (end < lines.size() && !lines[end].isSection) {
    ++end;
  }
  return end;
}

static size_t FindKey(const std::vector<ProfileLine>& lines, size_t header, const char* key) {
  const WantedName wanted = TrimmedName(key);
  size_t end = SectionEnd(lines, header);
  for (size_t i = header + 1; i < end; ++i) {
    if (lines[i].isEntry && SameName(lines[i].name, wanted)) {
      return i;
    }
  }
  return lines.size();
}

static DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
  size_t length = value.size() < size - 1 ? value.size() : size - 1;
  memcpy(buffer, value.data(), length);
  buffer[length] = '\0';
  return (DWORD)length;
}

// Windows drops the opening quote of a value that ends in the same quote, copies the rest
// as far as the buffer allows and then drops the last character copied, but only when the
// buffer held the whole rest: a quoted value one character too long for the buffer comes
// back one character shorter than the cut alone would make it.
static DWORD CopyQuotedValue(const std::string& value, LPSTR buffer, DWORD size) {
  bool quoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value[value.size() - 1] == value[0];
  if (!quoted) {
    return CopyValue(value, buffer, size);
  }
  std::string rest = value.substr(1);
  DWORD copied = CopyValue(rest, buffer, size);
  if (size >= rest.size() && copied > 0) {
    buffer[--copied] = '\0';
  }
  return copied;
}

// Writes each name with its NUL and a final extra NUL, as Windows lists sections and keys;
// a list cut short ends in two NULs and reports size - 2. A section's entries count as cut
// unless one byte is left over (`spare`), so a list that fits exactly reports size - 2 too.
static DWORD CopyNameList(const std::vector<std::string>& names, LPSTR buffer, DWORD size,
                          DWORD spare = 0) {
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  for (const std::string& name : names) {
    if (used + name.size() + 1 + spare > size - 1) {
      size_t room = used < size - 2 ? size - 2 - used : 0;
      memcpy(buffer + used, name.data(), room);
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    memcpy(buffer + used, name.c_str(), name.size() + 1);
    used += (DWORD)name.size() + 1;
  }
  buffer[used] = '\0';
  return used;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  // A file that cannot be read gives what a missing one gives: the default, empty lists.
  bool unreadable = NativeCallFails(kNativeGetProfileString);
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  static const std::vector<ProfileLine> kNoLines;
  char hostPath[kHostPathSize];
  const std::vector<ProfileLine>& lines =
      !unreadable && ResolveProfilePath(fileName, hostPath, sizeof hostPath)
          ? ParsedProfile(hostPath)
          : kNoLines;
  if (section == nullptr) {
    std::vector<std::string> names;
    for (const ProfileLine& line : lines) {
      if (line.isSection) {
        names.push_back(line.name);
      }
    }
    return CopyNameList(names, buffer, size);
  }
  size_t header = FindSection(lines, section);
  if (key == nullptr) {
    std::vector<std::string> names;
    if (header < lines.size()) {
      size_t end = SectionEnd(lines, header);
      for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].isEntry) {
          names.push_back(lines[i].name);
        }
      }
    }
    return CopyNameList(names, buffer, size);
  }
  if (header < lines.size()) {
    size_t entry = FindKey(lines, header, key);
    if (entry < lines.size() && lines[entry].hasValue) {
      return CopyQuotedValue(lines[entry].value, buffer, size);
    }
  }
  // Windows hands back the default with its trailing blanks removed.
  std::string fallback = defaultValue == nullptr ? std::string() : std::string(defaultValue);
  while (!fallback.empty() && IsBlank(fallback[fallback.size() - 1])) {
    fallback.erase(fallback.size() - 1);
  }
  return CopyValue(fallback, buffer, size);
}

static const DWORD kSectionSpareByte = 1;

static bool IsComment(const ProfileLine& line) {
  return line.isEntry && !line.name.empty() && line.name[0] == ';';
}

// The entries as "name=value", or the bare name of a line without "=", blanks trimmed and
// quotes kept; a cut list ends in two NULs and reports two less than the buffer, an empty
// one is two NULs.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  // A file that cannot be read lists nothing, as a missing one does.
  bool unreadable = NativeCallFails(kNativeGetProfileSection);
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  static const std::vector<ProfileLine> kNoLines;
  char hostPath[kHostPathSize];
  const std::vector<ProfileLine>& lines =
      !unreadable && section != nullptr && ResolveProfilePath(fileName, hostPath, sizeof hostPath)
          ? ParsedProfile(hostPath)
          : kNoLines;
  std::vector<std::string> entries;
  size_t header = section != nullptr ? FindSection(lines, section) : lines.size();
  if (header < lines.size()) {
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
      if (lines[i].isEntry && !IsComment(lines[i])) {
        entries.push_back(lines[i].hasValue ? lines[i].name + "=" + lines[i].value
                                            : lines[i].name);
      }
    }
  }
  DWORD length = CopyNameList(entries, buffer, size, kSectionSpareByte);
  if (entries.empty() && size >= 2) {
    buffer[1] = '\0';
  }
  return length;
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
  std::vector<ProfileLine>& lines = ParsedProfile(hostPath);
  size_t header = FindSection(lines, section);
  if (key == nullptr) {
    if (header == lines.size()) {
      return TRUE;
    }
    lines.erase(lines.begin() + (long)header, lines.begin() + (long)SectionEnd(lines, header));
    return SaveProfile(hostPath, lines) ? TRUE : FALSE;
  }
  if (value == nullptr) {
    if (header == lines.size()) {
      return TRUE;
    }
    size_t entry = FindKey(lines, header, key);
    if (entry == lines.size()) {
      return TRUE;
    }
    lines.erase(lines.begin() + (long)entry);
    return SaveProfile(hostPath, lines) ? TRUE : FALSE;
  }
  std::string keyName = Trimmed(key);
  if (header == lines.size()) {
    lines.push_back(ParseLine("[" + Trimmed(section) + "]"));
    lines.push_back(ParseLine(keyName + "=" + value));
    return SaveProfile(hostPath, lines) ? TRUE : FALSE;
  }
  size_t entry = FindKey(lines, header, key);
  if (entry < lines.size()) {
    // The stored spelling of the key is kept, as Windows keeps it.
    lines[entry] = ParseLine(lines[entry].name + "=" + value);
    return SaveProfile(hostPath, lines) ? TRUE : FALSE;
  }
  size_t insertAt = header + 1;
  size_t end = SectionEnd(lines, header);
  for (size_t i = header + 1; i < end; ++i) {
    if (lines[i].isEntry) {
      insertAt = i + 1;
    }
  }
  lines.insert(lines.begin() + (long)insertAt, ParseLine(keyName + "=" + value));
  return SaveProfile(hostPath, lines) ? TRUE : FALSE;
}
