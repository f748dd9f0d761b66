#pragma once
// The one way to read an answer. Both reads wait for keys from the local
// keyboard and the caller's line alike, echo what they take on both screens
// in capitals, and end the visit (VisitEnded) on the idle timeout, a lost
// carrier, the time limit or F10.
#include <cstddef>
#include <string>

namespace nox {

struct Session;

// What one typed chunk stands for. A chunk is one local key, or every byte
// the line held at that moment; a chunk of several bytes is text as a whole
// when its first byte is 31 to 126 (it sorts after byte 31 and before 127).
enum class KeyKind {
  text,       // printable: the answer of a single-key question
  enter,      // CR alone, or the end of a line chunk
  backspace,  // byte 8 alone
  escape,     // byte 27 alone, or a chunk that begins with it
  function,   // an extended local key: byte 0 and the scan code
  control,    // any other control byte or chunk: dropped
};

struct Key {
  KeyKind kind = KeyKind::enter;
  std::string text;  // for KeyKind::text, in capitals; empty otherwise
};

// The answer of a single-key question: the first text key (echoed with a
// line end) or Enter (a line end); every other key is dropped unseen.
Key readKey(Session& s);
// A line up to Enter: text keys are echoed and kept up to limit characters
// (what does not fit is dropped), a backspace erases what was typed.
std::string readLine(Session& s, std::size_t limit);

// Longest line a caller may type; a flood beyond it is dropped.
inline constexpr std::size_t kMaxInputLine = 255;

}  // namespace nox
