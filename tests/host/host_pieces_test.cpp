// How the message channels hand long fragments to a host sender: in pieces of at
// most 1,023 bytes that together are the whole text and never split a UTF-8
// character, since the bridge makes a Java string of every piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run.h"

namespace {

std::vector<std::string> pieces;

void record(const char* text) { pieces.emplace_back(text); }

// Sends `text` as one progress fragment in host mode; the pieces the sender got.
std::vector<std::string> send(const std::string& text) {
  int32_t saved_mode = run_mode;
  HostSender saved_sender = host_progress_sender;
  run_mode = RUN_MODE_HOST;
  host_progress_sender = record;
  pieces.clear();
  write_channels_f(CH_PROGRESS, "%s", text.c_str());
  run_mode = saved_mode;
  host_progress_sender = saved_sender;
  return pieces;
}

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

TEST(HostPieces, ShortFragmentsArriveInOneCall) {
  for (size_t length : {size_t{1}, size_t{1022}, size_t{1023}}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    EXPECT_EQ(std::vector<std::string>{text}, send(text));
  }
}

TEST(HostPieces, AsciiSplitsEvery1023Bytes) {
  std::string text(2500, 'y');
  std::vector<std::string> got = send(text);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(1023u, got[0].size());
  EXPECT_EQ(1023u, got[1].size());
  EXPECT_EQ(454u, got[2].size());
}

// Characters of two, three and four bytes placed so that every offset against
// the 1,023-byte boundary occurs.
TEST(HostPieces, NoPieceEndsInsideACharacter) {
  const std::string characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (const std::string& character : characters) {
    for (size_t lead = 0; lead < 4; ++lead) {
      SCOPED_TRACE(testing::Message() << character.size() << "-byte characters after " << lead);
      std::string text(lead, 'a');
      while (text.size() < 3100) text += character;
      std::vector<std::string> got = send(text);
      std::string joined;
      for (const std::string& piece : got) {
        EXPECT_LE(piece.size(), 1023u);
        EXPECT_FALSE(continuation(piece.front()));
        joined += piece;
      }
      EXPECT_EQ(text, joined);
      for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_GE(got[i].size(), 1020u);
    }
  }
}

// Bytes that are no UTF-8 at all are not held back: full pieces as for ASCII.
TEST(HostPieces, RunsOfContinuationBytesKeepFullPieces) {
  std::string text(2100, '\x80');
  std::vector<std::string> got = send(text);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(1023u, got[0].size());
  EXPECT_EQ(1023u, got[1].size());
  EXPECT_EQ(54u, got[2].size());
}

}  // namespace
