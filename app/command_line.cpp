// The options the program answers without starting (entry points in command_line.h).
#include "app/command_line.h"

#include <string.h>

// Sorts the raw command line into a run of the notes, one of two answers or a refusal, by its
// first character and then by whole-text comparison; it only classifies, and displays nothing
// itself.
static const char kQuote = '"';
static const char kOptionMark = '-';

const char kUsageText[] =
    "Usage: NOTERRA.EXE [SETTINGS-FILE]\n"
    "Sticky notes in the notification area. SETTINGS-FILE is the settings file in the\n"
    "Windows directory (MEMORA.INI when none is given); the page texts are kept beside it,\n"
    "with DAT for the extension.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";
const char kVersionText[] = "Noterra 1.60\n";
const char kRefusedOptionText[] =
    "NOTERRA.EXE: unknown option; a settings file name never starts with '-' "
    "(--help shows the usage)\n";

// Compares the whole command line, quotes off, with an option's text.
static bool IsOption(const char* text, size_t length, const char* option) {
  // The length is compared first because text may still have the closing quote after its last
  // counted character.
  return strlen(option) == length && strncmp(text, option, length) == 0;
}

CommandLineRequest ReadCommandLineRequest(const char* commandLine) {
  if (commandLine == NULL) {
    return kRunNotes;
  }
  size_t length = strlen(commandLine);
  // At least two characters are required, so a lone quote is not taken as both ends; "" becomes
  // length 0 and runs the notes.
  if (length >= 2 && commandLine[0] == kQuote && commandLine[length - 1] == kQuote) {
    ++commandLine;
    length -= 2;
  }
  if (length == 0 || commandLine[0] != kOptionMark) {
    return kRunNotes;
  }
  if (IsOption(commandLine, length, "--help") || IsOption(commandLine, length, "-h")) {
    return kShowUsage;
  }
  if (IsOption(commandLine, length, "--version")) {
    return kShowVersion;
  }
  // Extra words land here too: --help x has length 8, not 6, and is refused.
  return kRefuseOption;
}
