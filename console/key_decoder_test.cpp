#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nox {
namespace {

// Bytes arriving at a time; no bytes means only expire() at that time.
struct Step {
  std::string bytes;
  std::int64_t atMs = 0;
};

struct DecodeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> keys;
  int sysopEvents = 0;
};
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

std::string scan(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
const std::string kEscKey = "\x1b";

void run(KeyDecoder& d, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.bytes.empty()) d.expire(s.atMs);
    for (char c : s.bytes) d.push(static_cast<std::uint8_t>(c), s.atMs);
  }
}

std::vector<std::string> drainKeys(KeyDecoder& d) {
  std::vector<std::string> keys;
  for (std::string k = d.takeKey(); !k.empty(); k = d.takeKey()) keys.push_back(k);
  return keys;
}

class KeyDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoding, KeysAndSysopEvents) {
  const DecodeCase& c = GetParam();
  KeyDecoder d;
  run(d, c.steps);
  EXPECT_EQ(drainKeys(d), c.keys);
  int events = 0;
  while (d.takeSysopEvent()) ++events;
  EXPECT_EQ(events, c.sysopEvents);
}

// Each byte string arrives at once, at time 0.
std::vector<Step> at0(std::string bytes) {
  return {{std::move(bytes), 0}};
}

INSTANTIATE_TEST_SUITE_P(
    Ordinary, KeyDecoding,
    ::testing::Values(DecodeCase{"letters", at0("aZ5 "), {"a", "Z", "5", " "}},
                      DecodeCase{"cr", at0("\r"), {"\r"}}, DecodeCase{"lf", at0("\n"), {"\r"}},
                      DecodeCase{"crLfIsOneEnter", at0("\r\n"), {"\r"}},
                      DecodeCase{"twoLineFeeds", at0("\n\n"), {"\r", "\r"}},
                      DecodeCase{"twoReturns", at0("\r\r"), {"\r", "\r"}},
                      DecodeCase{"backspaceAndDelete", at0("\b\x7f"), {"\b", "\b"}},
                      DecodeCase{"controlKeysPassTab", at0("\t\x03"), {"\t", "\x03"}},
                      DecodeCase{"byteZeroDropped", at0(std::string("\0x", 2)), {"x"}}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Extended, KeyDecoding,
    ::testing::Values(
        DecodeCase{
            "arrowsCsi", at0("\x1b[A\x1b[B\x1b[D\x1b[C"), {scan(72), scan(80), scan(75), scan(77)}},
        DecodeCase{
            "arrowsSs3", at0("\x1bOA\x1bOB\x1bOD\x1bOC"), {scan(72), scan(80), scan(75), scan(77)}},
        DecodeCase{"homeEndLetters",
                   at0("\x1b[H\x1b[F\x1bOH\x1bOF"),
                   {scan(71), scan(79), scan(71), scan(79)}},
        DecodeCase{"homeEndTilde",
                   at0("\x1b[1~\x1b[4~\x1b[7~\x1b[8~"),
                   {scan(71), scan(79), scan(71), scan(79)}},
        DecodeCase{"editingBlock",
                   at0("\x1b[2~\x1b[3~\x1b[5~\x1b[6~"),
                   {scan(82), scan(83), scan(73), scan(81)}},
        DecodeCase{
            "f1ToF4Ss3", at0("\x1bOP\x1bOQ\x1bOR\x1bOS"), {scan(59), scan(60), scan(61), scan(62)}},
        DecodeCase{"f1ToF5Tilde",
                   at0("\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"),
                   {scan(59), scan(60), scan(61), scan(62), scan(63)}},
        DecodeCase{"f1F5LinuxConsole", at0("\x1b[[A\x1b[[E"), {scan(59), scan(63)}},
        DecodeCase{"f6ToF9",
                   at0("\x1b[17~\x1b[18~\x1b[19~\x1b[20~"),
                   {scan(64), scan(65), scan(66), scan(67)}},
        DecodeCase{"f11F12", at0("\x1b[23~\x1b[24~"), {scan(133), scan(134)}},
        DecodeCase{"explicitNoModifier", at0("\x1b[1;1A\x1b[5;1~"), {scan(72), scan(73)}},
        DecodeCase{"f10IsSysopEventOnly", at0("a\x1b[21~b"), {"a", "b"}, 1},
        DecodeCase{"f10Twice", at0("\x1b[21~\x1b[21~"), {}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Escapes, KeyDecoding,
    ::testing::Values(
        DecodeCase{"loneEscAfter50ms", {{"\x1b", 1000}, {"", 1050}}, {kEscKey}},
        DecodeCase{"loneEscNotYetAt49ms", {{"\x1b", 1000}, {"", 1049}}, {}},
        DecodeCase{"loneEscSettledByLateByte", {{"\x1b", 1000}, {"x", 1060}}, {kEscKey, "x"}},
        DecodeCase{"lateBracketIsAKey", {{"\x1b", 1000}, {"[A", 1070}}, {kEscKey, "[", "A"}},
        DecodeCase{"escEscIsOneEscAtOnce", {{"\x1b\x1b", 1000}}, {kEscKey}},
        DecodeCase{"escEscThenTimeout", {{"\x1b\x1b", 1000}, {"", 1050}}, {kEscKey, kEscKey}},
        DecodeCase{"escThenReturn", at0("\x1b\r"), {kEscKey, "\r"}},
        DecodeCase{"splitArrow", {{"\x1b", 1000}, {"[", 1010}, {"A", 1020}}, {scan(72)}},
        DecodeCase{"splitF10", {{"\x1b[2", 1000}, {"1~", 1030}}, {}, 1},
        DecodeCase{
            "splitSequenceTooSlowIsDropped", {{"\x1b[2", 1000}, {"", 1050}, {"y", 1060}}, {"y"}},
        DecodeCase{"altLetterSwallowed", at0("\x1bxq"), {"q"}},
        DecodeCase{"unknownFinalSwallowed", at0("\x1b[Zq"), {"q"}},
        DecodeCase{"modifiedKeysSwallowed", at0("\x1b[1;5A\x1b[21;2~\x1b[1;2Pq"), {"q"}},
        DecodeCase{"unknownNumberSwallowed", at0("\x1b[99~\x1b[22~\x1bOzq"), {"q"}},
        DecodeCase{"terminalReportSwallowed", at0("\x1b[?1;2c\x1b[12;40Rq"), {"q"}},
        DecodeCase{"pasteMarkersSwallowed", at0("\x1b[200~hi\x1b[201~"), {"h", "i"}},
        DecodeCase{"overlongSequenceSwallowed", at0("\x1b[" + std::string(40, '1') + "~y"), {"y"}},
        DecodeCase{"controlByteCutsSequence", at0("\x1b[1\r"), {"\r"}},
        DecodeCase{"escRestartsSequence", at0("\x1b[1\x1b[B"), {scan(80)}}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyDecoding,
    ::testing::Values(
        DecodeCase{"latinLetter", at0("\xc3\xa9"), {"\x82"}},
        DecodeCase{"blockAndBox", at0("\xe2\x96\x88\xe2\x94\x80"), {"\xdb", "\xc4"}},
        DecodeCase{"smileyIsByte1", at0("\xe2\x98\xba"), {"\x01"}},
        DecodeCase{"splitInTime", {{"\xc3", 1000}, {"\xa9", 1020}}, {"\x82"}},
        DecodeCase{"noCp437GlyphDropped",
                   at0("\xe2\x82\xac"
                       "a"),
                   {"a"}},
        DecodeCase{"fourByteDropped",
                   at0("\xf0\x9f\x98\x80"
                       "a"),
                   {"a"}},
        DecodeCase{"strayContinuationDropped",
                   at0("\xa9"
                       "a"),
                   {"a"}},
        DecodeCase{"truncatedThenAscii",
                   at0("\xc3"
                       "a"),
                   {"a"}},
        DecodeCase{"overlongDropped",
                   at0("\xc0\x80\xe0\x80\xa0"
                       "a"),
                   {"a"}},
        DecodeCase{"surrogateDropped",
                   at0("\xed\xa0\x80"
                       "a"),
                   {"a"}},
        DecodeCase{"beyondUnicodeDropped",
                   at0("\xf4\x90\x80\x80\xf8"
                       "a"),
                   {"a"}},
        DecodeCase{"truncatedExpires", {{"\xe2\x96", 1000}, {"", 1050}, {"\x88", 1060}}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyDecoder, DeadlineFollowsTheUnfinishedSequence) {
  KeyDecoder d;
  EXPECT_EQ(d.deadlineMs(), -1);
  d.push(27, 5000);
  EXPECT_EQ(d.deadlineMs(), 5050);
  d.push('[', 5020);
  EXPECT_EQ(d.deadlineMs(), 5050);  // the whole sequence must come within the ESC's time
  d.push('A', 5030);
  EXPECT_EQ(d.deadlineMs(), -1);
  d.push(0xE2, 6000);
  EXPECT_EQ(d.deadlineMs(), 6050);
  d.expire(6050);
  EXPECT_EQ(d.deadlineMs(), -1);
}

TEST(KeyDecoder, KeysComeOutInArrivalOrderOneAtATime) {
  KeyDecoder d;
  run(d, at0("x\x1b[Ay"));
  EXPECT_EQ(d.takeKey(), "x");
  EXPECT_EQ(d.takeKey(), scan(72));
  EXPECT_EQ(d.takeKey(), "y");
  EXPECT_EQ(d.takeKey(), "");
  EXPECT_FALSE(d.takeSysopEvent());
}

}  // namespace
}  // namespace nox
