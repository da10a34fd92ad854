#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

// The line buffer outlives a call: at end of file the previous line is
// parsed again.
struct ReadLineState {
  std::string buffer = std::string(510, ' ');
  void reset() { *this = ReadLineState{}; }
};
inline ReadLineState readLineState;

// Reads one line of `channel` and splits it into up to five words (25
// characters each, blank-padded; the caller's strings are resized to 25)
// and up to 100 numbers (NUMS 1-based, allocated here to 100 when needed).
// A comment or blank line sets WORD1's first character to '!' and leaves
// everything else as it was. Numbers past the 100th are dropped.
// With TEXT set (a title), a token that starts like a number but does not
// convert ("20-node") is a word, and nothing is said about it.
void READ_LINE(int channel, int& IEND, std::string& WORD1, std::string& WORD2, std::string& WORD3,
               std::string& WORD4, std::string& WORD5, int& NNUM, rt::Array<double>& NUMS, bool TEXT = false);
void CHECK_NUM(char C, int& FLAG);

}  // namespace zelk
