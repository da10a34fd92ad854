// A reader of keyword commands with include files. A command is a line (or
// lines joined by a trailing backslash) of words and numbers; words are
// kept as their first five characters in upper case, and a number that
// follows a word sits at that word's position, so GETINT/GETREA find a
// value by its keyword. The analysis programs do not use it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/array.h"

namespace zelk {

constexpr int kListenItems = 500;

// Shared by every reader: the channel being read, the echo switch, the
// last channel handed out by IOFILE, and the report channel of RUNEND_TESK.
struct ListenState {
  int current = 0;
  bool echo = false;
  int lastChannel = 10;
  int reportChannel = 6;
  void reset() { *this = ListenState{}; }
};
inline ListenState listenState;

struct Listener {
  int input = 0;
  int output = 6;
  int started = 0;
  int include1 = 0;
  int include2 = 0;
  std::string text = std::string(151, ' ');  // the line last read, or a title's text
  int items = 0;
  int nwords = 0;
  int nnums = 0;
  rt::Array<double> PARAM = rt::Array<double>(kListenItems);
  rt::Array<std::string> WORDS = blankWords();

 private:
  static rt::Array<std::string> blankWords() {
    rt::Array<std::string> w(kListenItems);
    for (std::string& s : w) s.assign(5, ' ');
    return w;
  }
};

struct ListenArrays {
  rt::Array<std::string>& WORDS;
  rt::Array<double>& PARAM;
  int& NNPAR;
  int& NNWOR;
};

void SETLUNITS(Listener& L, int input, int output);
void REWIND(Listener& L);
// Reads the next command. SUBNA: "noecho" silences the echo, "NOREAD"
// makes any line with a token a command of its own; it labels the echo.
void LISTEN(Listener& L, std::string_view SUBNA);
// Keyword value cut toward zero, or the default; a description starting
// with "!" or "*" makes the keyword compulsory.
int GETINT(Listener& L, std::string_view key, int def, std::string_view desc);
double GETREA(Listener& L, std::string_view key, double def, std::string_view desc);
bool EXISTS(const Listener& L, std::string_view key);
ListenArrays GETARRS(Listener& L);
void UPCASE(Listener& L, std::string& word);
// ierr 1 when the first n characters are not all number characters or the
// token does not convert.
void DECOD1(Listener& L, int n, std::string_view format, std::string_view token, int& ierr, double& value);
// task 0 opens `file` on the next free channel (returned in `channel`),
// task 2 closes `channel`.
void IOFILE(int task, int& channel, std::string_view file, std::string_view label,
            std::string_view status = "unknown", std::string_view form = "formatted",
            std::string_view position = "asis");
// "O.K.!" writes the end lines and returns; any other message reports the
// error and stops the run.
void RUNEND_TESK(std::string_view message);
void RUNEND_INIT(int channel);

}  // namespace zelk
