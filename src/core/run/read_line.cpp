/*
 * Splits one free-format input line into words and numbers. READ_LINE pads the record into the
 * shared buffer, returns early on a comment or blank line, then clears the outputs and scans by
 * column, handing each finished token to store, which files it as a number or a word. The buffer
 * is global and unlocked, so calls must not overlap.
 */
#include "core/run/read_line.h"

#include <array>
#include <optional>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr std::size_t kLine = 510;
constexpr std::size_t kToken = 25;
constexpr std::size_t kLastColumn = 501;
constexpr int kMaxNumbers = 100;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A digit must come first, or follow a sign, a point or both: -.5 and 20-node pass, -x and a lone
// + do not.
bool looksNumeric(const std::string& t) {
  auto at = [&](std::size_t i) { return i < t.size() ? t[i] : ' '; };
  if (isDigit(at(0))) return true;
  if (at(0) == '+' || at(0) == '-') return isDigit(at(1)) || (at(1) == '.' && isDigit(at(2)));
  return at(0) == '.' && isDigit(at(1));
}

}  // namespace

void CHECK_NUM(char C, int& FLAG) {
  if (isDigit(C)) FLAG = 1;
}

void READ_LINE(int channel, int& IEND, std::string& WORD1, std::string& WORD2, std::string& WORD3,
               std::string& WORD4, std::string& WORD5, int& NNUM, rt::Array<double>& NUMS, bool TEXT) {
  std::array<std::string*, 5> words{&WORD1, &WORD2, &WORD3, &WORD4, &WORD5};
  for (std::string* w : words)
    if (w->size() < kToken) w->resize(kToken, ' ');
  if (!NUMS.allocated() || NUMS.size() < static_cast<std::size_t>(kMaxNumbers)) {
    // The old values are carried over because a comment line must leave NUMS as it was.
    rt::Array<double> fresh(kMaxNumbers);
    if (NUMS.allocated())
      for (long i = 1; i <= static_cast<long>(NUMS.size()); ++i) fresh(i) = NUMS(i);
    NUMS = std::move(fresh);
  }

  std::string& buf = readLineState.buffer;
  std::string line;
  if (rt::readRecord(channel, line)) {
    buf = rt::fpad(line, kLine);
  } else {
    // Nothing here sets IEND back to 0, so the caller clears it before reading.
    IEND = 1;
  }

  const std::size_t last = rt::rtrim(buf).size();  // last non-blank column, 0 when blank
  // Only a '!' in column 1 counts here; an indented one goes through the scan and leaves blank
  // words and NNUM 0.
  if (buf[0] == '!' || last == 0) {
    WORD1[0] = '!';
    return;
  }

  NNUM = 0;
  for (long i = 1; i <= kMaxNumbers; ++i) NUMS(i) = 0.0;
  for (std::string* w : words) w->assign(w->size(), ' ');
  std::size_t nextWord = 0;

  auto store = [&](const std::string& token) {
    const std::optional<double> v =
        !token.empty() && looksNumeric(token) ? rt::parseNumber(token) : std::nullopt;
    if (!token.empty() && looksNumeric(token) && (v || !TEXT)) {
      if (v) {
        if (NNUM < kMaxNumbers) NUMS(++NNUM) = *v;
      } else {
        rt::write(6, "(1X,A)", {"Some error has occurred during the lecture of the input data file"});
        rt::write(6, "(1X,A,A)", {"Last parameter read: ", rt::fpad(token, kToken)});
      }
      return;
    }
    if (nextWord < words.size()) {
      std::string& w = *words[nextWord++];
      w = rt::fpad(token, std::max(w.size(), kToken));
    }
  };

  std::string token;
  bool open = false;  // a token has started
  for (std::size_t col = 1; col <= kLastColumn; ++col) {
    const char c = buf[col - 1];
    bool ended = false, bang = false;
    if (c == ' ' || c == '\t') {
      if (open) ended = true;
    } else if (c == ',') {
      ended = true;
      // A comma with no token open stands for a zero: "1,,3" gives 1, 0, 3, and so does "1 ,3",
      // because the blank has already closed the 1.
      if (!open) token.assign(1, '0');
    } else if (c == '!') {
      ended = true;
      bang = true;
    } else {
      open = true;
      if (token.size() < kToken) token += c;
    }
    if (!ended && col == last) ended = open;  // the line ends inside a token
    if (ended) {
      store(token);
      token.clear();
      open = false;
    }
    if (col == last || bang) break;
  }
}

}  // namespace zelk
