// The Unicode record kept beside a page's plain form: which texts need it, that every unit
// comes back through it, and that it stands only for the plain form it was written with.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "store/wide_text.h"
#include "tests/support/wide_units.h"

namespace {

std::string Record(const Wide& text, const std::string& plain) {
  size_t size = WideRecordSize(text.data(), text.size(), plain.size());
  std::string out(size, 'x');
  size_t length = WriteWideRecord(text.data(), text.size(), plain.data(), plain.size(), &out[0],
                                  out.size());
  EXPECT_EQ(length + 1, size);
  EXPECT_EQ(out[length], '\0');
  out.resize(length);
  return out;
}

// The edit form the record gives back for `plain`, or "<none>" when it does not stand for it.
Wide ReadBack(const std::string& record, const std::string& plain) {
  const char* body = FindWideRecordBody(record.c_str(), plain.data(), plain.size());
  if (body == nullptr) {
    return W(u"<none>");
  }
  size_t units = WideBodyUnits(body);
  if (units == kNotWideBody) {
    return W(u"<damaged>");
  }
  Wide out(units + 1, 0xFFFF);
  EXPECT_EQ(DecodeWideBody(body, &out[0], units), units);
  EXPECT_EQ(out[units], 0);
  out.resize(units);
  return out;
}

TEST(WideRecord, OnlyTextsBeyondAsciiNeedIt) {
  const struct {
    const char16_t* text;
    bool needs;
  } cases[] = {
      {u"", false},
      {u"plain words\r\nand a tab\t~", false},
      {u"caf\u00e9", true},
      {u"\u00a3 5", true},
      {u"5\u20ac", true},
      {u"\u041f\u0440\u0438\u0432\u0435\u0442", true},
      {u"\U0001F600", true},
  };
  for (const auto& c : cases) {
    Wide text = W(c.text);
    EXPECT_EQ(NeedsWideRecord(text.data(), text.size()), c.needs);
  }
}

// Each text comes back as the edit form the plain rules make of it: a line end as CR LF, a
// lone LF gone, a lone CR a line end, a tab and any other control a space.
TEST(WideRecord, GivesBackEveryCharacterUnderThePlainFormsRules) {
  const struct {
    const char16_t* typed;
    const char16_t* back;
  } cases[] = {
      {u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440",
       u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"},
      {u"\u65e5\u672c\u8a9e \u4e2d\u6587\r\n\u5f35\u702c\u3045",
       u"\u65e5\u672c\u8a9e \u4e2d\u6587\r\n\u5f35\u702c\u3045"},
      {u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"},
      {u"smile \U0001F600\U0001F44D end", u"smile \U0001F600\U0001F44D end"},
      {u"\u00a3\r\n\u20ac\r\n\r\n", u"\u00a3\r\n\u20ac\r\n\r\n"},
      {u"a\tb\x01\x1f" u"c\u00e9", u"a b  c\u00e9"},
      {u"lone\nlf\u00e9 lone\rcr", u"lonelf\u00e9 lone\r\ncr"},
      {u"\x7f\u0080\u07ff\u0800\uffff", u"\x7f\u0080\u07ff\u0800\uffff"},
  };
  for (const auto& c : cases) {
    Wide typed = W(c.typed);
    std::string record = Record(typed, "plain?");
    EXPECT_EQ(ReadBack(record, "plain?"), W(c.back));
  }
}

TEST(WideRecord, KeepsLoneSurrogatesAPasteBrings) {
  Wide typed;
  typed.push_back(0xD83D);   // a high half with no low half after it
  typed.push_back('x');
  typed.push_back(0xDE00);   // a low half alone
  typed.push_back(0xDBFF);   // a high half at the very end
  EXPECT_EQ(ReadBack(Record(typed, "?x??"), "?x??"), typed);
}

TEST(WideRecord, StandsOnlyForThePlainFormItWasWrittenWith) {
  Wide typed = W(u"\u00a3 and \u20ac");
  const std::string plain = "\xa3 and \x80";
  std::string record = Record(typed, plain);
  EXPECT_EQ(ReadBack(record, plain), typed);
  // A writer that knows only the plain keys changed the page: its text is the newer one.
  EXPECT_EQ(ReadBack(record, "\xa3 and \x80!"), W(u"<none>"));
  EXPECT_EQ(ReadBack(record, "\xa3 and \x81"), W(u"<none>"));
  EXPECT_EQ(ReadBack(record, ""), W(u"<none>"));
  // The same length, another hash; the same hash in capitals; no header at all.
  std::string capitals = record;
  for (char& c : capitals) {
    if (c == '\n') {
      break;
    }
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(ReadBack(capitals, plain), W(u"<none>"));
  EXPECT_EQ(ReadBack("just some text", plain), W(u"<none>"));
  EXPECT_EQ(ReadBack("", plain), W(u"<none>"));
}

// A body this program never writes is not taken: the plain form then gives the page.
TEST(WideRecord, RefusesBodiesItNeverWrites) {
  const std::string plain = "p";
  const std::string header = Record(W(u""), plain);
  const char* const damaged[] = {
      "\xc3",                 // cut inside a character
      "\xc3(",                // no continuation byte
      "\xc0\xaf",             // overlong
      "\xe0\x80\xaf",         // overlong in three bytes
      "\xf4\x90\x80\x80",     // past U+10FFFF
      "\xf8\x88\x80\x80\x80", // five bytes
      "\x80",                 // a continuation byte first
      "tab\there",            // a control character the writer turns into a space
      "cr\rhere",
  };
  for (const char* body : damaged) {
    EXPECT_EQ(ReadBack(header + body, plain), W(u"<damaged>")) << body;
  }
}

TEST(WideRecord, DecodesOnlyIntoTheRoomGiven) {
  Wide typed = W(u"\u00e9\r\n\U0001F600");
  std::string record = Record(typed, "e?");
  const char* body = FindWideRecordBody(record.c_str(), "e?", 2);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(WideBodyUnits(body), 5u);
  for (size_t room = 0; room < 5; ++room) {
    Wide out(room + 1, 0xFFFF);
    EXPECT_EQ(DecodeWideBody(body, &out[0], room), kNotWideBody) << room;
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[room], room == 0 ? 0 : 0xFFFF) << "written past the room given";
  }
}

TEST(WideRecord, WritesNothingIntoTooSmallARecordBuffer) {
  Wide typed = W(u"\u041f\u0440\u0438");
  size_t size = WideRecordSize(typed.data(), typed.size(), 3);
  for (size_t room = 0; room < size; ++room) {
    std::string out(room + 1, 'x');
    EXPECT_EQ(WriteWideRecord(typed.data(), typed.size(), "???", 3, &out[0], room), 0u);
    EXPECT_EQ(out, std::string(room + 1, 'x'));
  }
}

// Start-up sizes the text buffers by the plain pairs alone, so it must tell the records'
// keys from every plain key, of any section.
TEST(WideRecord, ItsKeysAreToldFromThePlainOnes) {
  const struct {
    const char* key;
    bool isRecord;
  } cases[] = {
      {"Memora_UText0", true},          {"Memora Green_UTitle9", true},
      {"Memora_Text0", false},          {"Memora_Title3", false},
      {"Memora_UText", false},          {"Memora_UText10", false},
      {"Memora_XUText1", false},        {"UText1", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWideRecordKey(c.key, strlen(c.key)), c.isRecord) << c.key;
  }
  // Built as the section's removal would match them: after the section and its "_".
  EXPECT_TRUE(IsWideRecordKey((std::string("Memora Red_") + WideTextKey(4).text).c_str(),
                              strlen("Memora Red_UText4")));
  EXPECT_TRUE(IsWideRecordKey((std::string("Memora_") + WideTitleKey(9).text).c_str(),
                              strlen("Memora_UTitle9")));
}

}  // namespace
