// The stand-in's private-profile functions over a settings file's text rather than a file,
// for the fuzzers: each answers what its namesake answers for a file holding those bytes,
// with no file call and no fault injected.
//   ParseProfileText, ProfileTextString, ProfileTextSection, WriteProfileText
#pragma once
#include <string>

#include "kernel32_native.h"

// The text the calls below answer from, until the next parse or a file call.
void ParseProfileText(const std::string& bytes);
DWORD ProfileTextString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                        DWORD size);
DWORD ProfileTextSection(LPCSTR section, LPSTR buffer, DWORD size);
// The write made in the text, which *bytes then holds as the file would.
BOOL WriteProfileText(LPCSTR section, LPCSTR key, LPCSTR value, std::string* bytes);
