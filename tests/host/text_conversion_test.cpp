// The text conversions of the Java host bridge: fragments into valid modified
// UTF-8, project names from modified UTF-8 into file-name bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

std::string converted(const std::string& text) {
  // The buffer is filled with 'x' so that the check of out[length] fails if no terminator was
  // written; zeroed memory would hide that. The extra byte holds the terminator when the text uses
  // the whole capacity.
  std::vector<char> out(modified_utf8_capacity(text.size()) + 1, 'x');
  size_t length = to_modified_utf8(text.c_str(), text.size(), out.data());
  EXPECT_EQ('\0', out[length]);
  return std::string(out.data(), length);
}

// An independent check of the form the virtual machine accepts: one-byte
// characters 01..7F, C0 80, two-byte C2..DF, three-byte sequences without
// overlong forms, and nothing of four bytes.
bool is_modified_utf8(const std::string& s) {
  // The mask keeps only the top two bits, so the sign of char does not matter. The bounds check
  // makes a sequence cut off by the end of the string count as invalid.
  auto cont = [&](size_t i) { return i < s.size() && (s[i] & 0xC0) == 0x80; };
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b >= 0x01 && b <= 0x7F) {
      i += 1;
    } else if (b == 0xC0 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
      i += 2;
    } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      // After E0 a second byte below A0 would encode a value under U+0800, which has a shorter
      // form. ED gets no such test, because surrogates (ED A0 80 and up) are valid here.
      if (b == 0xE0 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;
      i += 3;
    } else {
      // Reached by a raw zero byte, a stray continuation byte, C0 without 80, C1, F0 and above,
      // and any cut sequence.
      return false;
    }
  }
  return true;
}

// U+FFFD, three bytes long. The cases expect one for each rejected byte, not one for each broken
// sequence: E2 82 x gives two and then x.
const std::string kReplacement = "\xEF\xBF\xBD";

struct ConversionCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(ToModifiedUtf8, KeepsValidTextAndReplacesTheRest) {
  // The pair for F0 9F 98 80 (U+1F600): less 0x10000 this is 0xF600, whose upper ten bits 0x3D
  // give D83D (ED A0 BD) and lower ten bits 0x200 give DE00 (ED B8 80). Literals such as "a\xFF"
  // "b" are split because a hex escape would take the b as another digit.
  const ConversionCase cases[] = {
      {"ascii", "Reading algebra `a.alg'.", "Reading algebra `a.alg'."},
      {"two and three bytes", "\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9 \xE2\x82\xAC"},
      {"modified NUL", "a\xC0\x80" "b", "a\xC0\x80" "b"},
      {"surrogate kept", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
      {"lone FF", "a\xFF" "b", "a" + kReplacement + "b"},
      {"lone continuation", "\x80", kReplacement},
      {"cut two-byte sequence at the end", "a\xC3", "a" + kReplacement},
      {"cut three-byte sequence", "\xE2\x82x", kReplacement + kReplacement + "x"},
      {"cut four-byte sequence at the end", "\xF0\x9F\x98",
       kReplacement + kReplacement + kReplacement},
      {"overlong two bytes", "\xC1\x81", kReplacement + kReplacement},
      {"overlong three bytes", "\xE0\x80\x80", kReplacement + kReplacement + kReplacement},
      {"overlong four bytes", "\xF0\x80\x80\x80",
       kReplacement + kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       kReplacement + kReplacement + kReplacement + kReplacement},
      {"F5", "\xF5", kReplacement},
      {"C0 without 80", "\xC0\x81", kReplacement + kReplacement},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.out, converted(c.in));
    // This checks the expected text, so a mistake in the table cannot pass unnoticed.
    EXPECT_TRUE(is_modified_utf8(c.out));
  }
}

TEST(ToModifiedUtf8, LongestFragmentOfInvalidBytesFits) {
  std::string in(1023, '\xFF');
  std::string out = converted(in);
  // Each FF grows to three bytes, 3069 in all. Equality shows that the capacity is reached
  // exactly, not merely respected.
  EXPECT_EQ(modified_utf8_capacity(in.size()), out.size());
  EXPECT_TRUE(is_modified_utf8(out));
}

// Random bytes, biased towards the lead and continuation bytes of multi-byte
// sequences: the output is always valid, and where the input was already valid
// modified UTF-8 it is unchanged.
TEST(ToModifiedUtf8, RandomBytesGiveValidText) {
  // The fixed seed repeats the same inputs on each run, so the round number in a failure message
  // identifies the input.
  std::mt19937 random(20261222);
  const unsigned char interesting[] = {'a', 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED,
                                       0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x90, 0x8F};
  for (int round = 0; round < 20000; ++round) {
    std::string in;
    int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      // The second branch yields 1 to 255, so no input holds a raw zero byte. The modulus 16 must
      // match the length of the table.
      unsigned char b = random() % 2 == 0 ? interesting[random() % 16]
                                          : static_cast<unsigned char>(1 + random() % 255);
      in.push_back(static_cast<char>(b));
    }
    std::string out = converted(in);
    ASSERT_TRUE(is_modified_utf8(out)) << "round " << round;
    // Input with a four-byte sequence does not count as valid here, since the conversion has to
    // rewrite it.
    if (is_modified_utf8(in)) {
      ASSERT_EQ(in, out) << "round " << round;
    }
  }
}

TEST(FileNameFromModifiedUtf8, JoinsSurrogatePairsOnly) {
  // Only a high surrogate directly followed by a low one is joined; lone or repeated halves keep
  // their three bytes.
  const ConversionCase cases[] = {
      {"ascii", "project", "project"},
      {"pair", "p\xED\xA0\xBD\xED\xB8\x80.par", "p\xF0\x9F\x98\x80.par"},
      {"two pairs", "\xED\xA0\xBD\xED\xB8\x80\xED\xAF\xBF\xED\xBF\xBF",
       "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"lone high surrogate", "\xED\xA0\xBDx", "\xED\xA0\xBDx"},
      {"high surrogate at the end", "x\xED\xA0\xBD", "x\xED\xA0\xBD"},
      {"lone low surrogate", "\xED\xB8\x80", "\xED\xB8\x80"},
      {"two high surrogates", "\xED\xA0\xBD\xED\xA0\xBD", "\xED\xA0\xBD\xED\xA0\xBD"},
      {"modified NUL stays two bytes", "a\xC0\x80", "a\xC0\x80"},
      {"other characters", "n\xC3\xB6\xE2\x82\xAC", "n\xC3\xB6\xE2\x82\xAC"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.out, file_name_from_modified_utf8(c.in.c_str()));
  }
}

TEST(FileNameFromModifiedUtf8, UndoesTheFragmentConversionOfValidUtf8) {
  // The names must be valid UTF-8, because a replaced byte could not be recovered. F0 90 80 80 and
  // F4 8F BF BF are the lowest and highest code points that need a pair.
  const std::string names[] = {"plain", "\xC3\xBC\xF0\x9F\x98\x80", "\xF0\x90\x80\x80" "a",
                               "\xE2\x82\xAC\xF4\x8F\xBF\xBF"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name, file_name_from_modified_utf8(converted(name).c_str()));
  }
}

}  // namespace
