// The Unicode form of a page text or title, kept beside its plain form where the plain form
// cannot give back what was typed.
//   IsWideRecordKey, NeedsWideRecord, WideRecordSize, WriteWideRecord, FindWideRecordBody,
//   WideBodyUnits, DecodeWideBody, PlainFormHash, WideTextKey, WideTitleKey   (wide_text.cpp)
//
// The record is the value of one side-file pair, a NUL-terminated string:
//   "NoterraU1 " <length of the plain form, decimal> " " <its hash, 8 hex digits> "\n" <body>
// The body is the text in UTF-8 as the editor held it, with the plain form's rules for control
// characters: a line end is one LF, a lone LF in the edit form is left out and every other
// character below 0x20 is a space. A lone surrogate, which a paste can bring, is kept as its
// own three-byte sequence, so every UTF-16 unit comes back. The header names the plain form
// the record was written with: a writer that knows only the plain keys changes the plain
// form and leaves this record, which then no longer matches and is passed over.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/kernel32.h"

// A UTF-16 code unit, the editor's own.
typedef WCHAR WideUnit;

// The record's keys in the side file, "UText%d" and "UTitle%d" after the section's "_": a
// section removal, which drops every key with the section's prefix, drops them too.
struct WideKey {
  char text[sizeof "UTitle9"];
};
WideKey WideTextKey(int page);
WideKey WideTitleKey(int page);
// Whether a side-file key (`length` bytes, no NUL) names one of these records.
bool IsWideRecordKey(const char* key, size_t length);

// Whether the plain form may not give the text back as it is: any character outside ASCII,
// since what the plain bytes mean depends on a code page that can change.
bool NeedsWideRecord(const WideUnit* text, size_t units);

// FNV-1a over the plain form's bytes: the record's check that it still belongs to them.
uint32_t PlainFormHash(const char* plain, size_t length);

// Bytes of the record for this text and plain form, its NUL included.
size_t WideRecordSize(const WideUnit* text, size_t units, size_t plainLength);
// Writes the record into `out`, which has `size` bytes; returns its length without the NUL,
// or 0 (and writes nothing) when it does not fit.
size_t WriteWideRecord(const WideUnit* text, size_t units, const char* plain,
                       size_t plainLength, char* out, size_t size);

// The record's body when its header is well formed and names exactly this plain form;
// nullptr otherwise, and the plain form is then the text.
const char* FindWideRecordBody(const char* record, const char* plain, size_t plainLength);

// UTF-16 units of the body's edit form (each line end CR LF), without a terminating NUL;
// kNotWideBody when the body is not a sequence this program writes.
const size_t kNotWideBody = static_cast<size_t>(-1);
size_t WideBodyUnits(const char* body);
// Decodes the body into `out` (room for `units` units and a NUL): the edit form, terminated.
// Returns the units written without the NUL, or kNotWideBody when the body is damaged or does
// not fit; `out` then holds the empty text.
size_t DecodeWideBody(const char* body, WideUnit* out, size_t units);
