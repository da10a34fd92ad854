/*
 * Reads free-format records one value at a time and checks numbers from data files against their
 * allowed range. The integer, real and code readers take their tokens from next, which reads and
 * splits a new line only when the current one is used up. Line and token storage is borrowed from
 * a per-thread pool when a reader is made and handed back when it ends, so a new reader starts on
 * a new line. Bad values end in fail, which names the record.
 */
#include "core/run/free_read.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/run/control.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

std::string stageText() { return " of stage " + std::to_string(ctl->ISTAGE); }

namespace {

// Lines and token tables of the records being read, lent to one reader at
// a time and kept for the next: a large mesh has a record per element.
std::vector<std::unique_ptr<FreeRead::Scratch>>& spareScratch() {
  thread_local std::vector<std::unique_ptr<FreeRead::Scratch>> spare;
  return spare;
}

FreeRead::Scratch* borrowScratch() {
  auto& spare = spareScratch();
  if (spare.empty()) return new FreeRead::Scratch;
  FreeRead::Scratch* s = spare.back().release();
  spare.pop_back();
  // Old tokens must go: a new reader starts at position 0 and would otherwise take values from the
  // previous record instead of reading a line.
  s->toks.clear();
  return s;
}

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Digits with an optional sign, within the int range; false for anything else.
bool parseInteger(std::string_view t, int& v) {
  std::size_t i = 0;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    i = 1;
  }
  if (i == t.size()) return false;
  long long x = 0;
  for (; i < t.size(); ++i) {
    // A character below "0" wraps round to a large unsigned number, so the one test against 9
    // rejects it too.
    const unsigned d = static_cast<unsigned char>(t[i]) - '0';
    if (d > 9) return false;
    x = x * 10 + d;
    // Tested at each digit, so a long number cannot overflow x. 2147483648 is let through here
    // because it is valid after a minus sign; the test after the loop refuses it as a positive
    // value.
    if (x > 2147483648LL) return false;
  }
  if (negative) x = -x;
  if (x > 2147483647LL) return false;
  v = static_cast<int>(x);
  return true;
}

}  // namespace

FreeRead::FreeRead(int unit, std::string what) : unit_(unit), what_(std::move(what)), s_(borrowScratch()) {}

FreeRead::FreeRead(int unit, const char* what, long number)
    : unit_(unit), whatName_(what), whatNumber_(number), s_(borrowScratch()) {}

FreeRead::~FreeRead() {
  try {
    spareScratch().emplace_back(s_);
  } catch (...) {
    // Growing the pool can throw, and the pool then does not own the storage.
    delete s_;
  }
}

void FreeRead::fail(const std::string& why) {
  if (whatName_) what_ = std::string(whatName_) + " " + std::to_string(whatNumber_);
  rt::ioError(unit_, why + " in " + what_);
}

bool FreeRead::next(std::string_view& tok) {
  if (slash_) {
    tok = {};
    return true;
  }
  if (repeatLeft_ > 0) {
    --repeatLeft_;
    tok = repeatTok_;
    return true;
  }
  std::vector<Token>& toks = s_->toks;
  // A loop, because a blank line gives no tokens and the next one must be read.
  while (pos_ >= toks.size()) {
    std::string& line = s_->line;
    if (!rt::readRecord(unit_, line)) return false;
    toks.clear();
    pos_ = 0;
    // Split on blanks, tabs and commas; a comma with no value before it is a null value.
    const std::size_t n = line.size();
    const char* c = line.data();
    std::size_t k = 0;
    bool afterComma = false;
    while (k < n) {
      if (blank(c[k])) {
        ++k;
        continue;
      }
      if (c[k] == ',') {
        // "1,,3" gives 1, a null value and 3, and a leading comma gives a null value first. In "1
        // , 2" the comma only ends the 1.
        if (afterComma || toks.empty()) toks.push_back({static_cast<std::uint32_t>(k), 0, false});
        afterComma = true;
        ++k;
        continue;
      }
      const std::size_t from = k;
      bool star = false;
      for (++k; k < n && !blank(c[k]) && c[k] != ','; ++k) star = star || c[k] == '*';
      toks.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(k - from), star});
      afterComma = false;
      // A comma right after a value only ends it.
      if (k < n && c[k] == ',') {
        afterComma = true;
        ++k;
      }
    }
  }
  const Token t = toks[pos_++];
  tok = std::string_view(s_->line).substr(t.from, t.size);
  if (tok == "/") {
    slash_ = true;
    tok = {};
    return true;
  }
  if (t.star) {
    const auto star = tok.find('*');
    long r = 0;
    const char* from = tok.data() + (tok[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(from, tok.data() + star, r);
    if (ec == std::errc() && end == tok.data() + star && r > 0) {
      // "3*2.5" returns 2.5 now and leaves two repeats; "3*" repeats a null value. The view into
      // the line stays valid because no line is read while repeats remain.
      repeatTok_ = tok.substr(star + 1);
      repeatLeft_ = r - 1;
      tok = repeatTok_;
    }
  }
  return true;
}

bool FreeRead::integer(int& v) {
  std::string_view t;
  if (!next(t)) return false;
  // A null value counts as read but leaves v unchanged, so callers can preset defaults.
  if (t.empty()) return true;
  if (!parseInteger(t, v)) fail("an integer was expected, found \"" + std::string(t) + "\"");
  return true;
}

bool FreeRead::real(double& v) {
  std::string_view t;
  if (!next(t)) return false;
  if (t.empty()) return true;
  const auto x = rt::parseNumber(t);
  if (!x) fail("a number was expected, found \"" + std::string(t) + "\"");
  if (std::fabs(*x) > kLargestDataValue) fail("the value " + std::string(t) + " is beyond +-1e50");
  v = *x;
  return true;
}

void checkDataValue(int unit, double v, const std::string& what) {
  // Written as a negated <= so that NaN, which fails every comparison, is refused as well.
  if (!(std::fabs(v) <= kLargestDataValue))
    rt::ioError(unit, what + ": the value " + rt::gtext(v, 10) + " is beyond +-1e50");
}

int wholeDataValue(int unit, double v, const std::string& what) {
  // The 2.0e9 bound lies inside the int range, so the cast below cannot overflow; 2.5 is refused
  // for its fraction.
  if (!(std::fabs(v) < 2.0e9) || v != std::trunc(v))
    rt::ioError(unit, "an integer was expected, found " + rt::gtext(v, 10) + " as the " + what);
  return static_cast<int>(v);
}

std::string nodeText(double node) { return "node " + rt::gtext(node, 10); }

void FreeRead::code(int& v, int digits, std::string_view whose) {
  std::string_view t;
  if (!next(t)) fail("end of file");
  if (t.empty()) return;
  if (!parseInteger(t, v)) fail("an integer was expected, found \"" + std::string(t) + "\"");
  // Checks the text, not the value: with 3 digits "011" passes, while "0011" and "+11" are
  // refused.
  const bool binary =
      t.size() <= static_cast<std::size_t>(digits) && t.find_first_not_of("01") == std::string_view::npos;
  if (!binary)
    fail(std::string(whose) + ": the code \"" + std::string(t) + "\" is not " + std::to_string(digits) +
         " digits of 0 and 1 (one a DOF, the first for DOF 1; leading zeros may be left out)");
}

int FreeRead::integer() {
  // A null value therefore reads as 0 here.
  int v = 0;
  if (!integer(v)) fail("end of file");
  return v;
}

double FreeRead::real() {
  double v = 0.0;
  if (!real(v)) fail("end of file");
  return v;
}

}  // namespace zelk
