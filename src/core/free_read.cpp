/*
 * Reads free-format data, value by value, across record ends. next() cuts a record into tokens and
 * handles repeats, null values and the closing slash; the integer and real readers convert what it
 * returns. A null value comes back as an empty token with a true result, which leaves the caller's
 * variable as it was, while false means the end of the file.
 */
#include "core/free_read.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/control.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

std::string stageText() { return " of stage " + std::to_string(ctl->ISTAGE); }

FreeRead::FreeRead(int unit, std::string what) : unit_(unit), what_(std::move(what)) {}

void FreeRead::fail(const std::string& why) { rt::ioError(unit_, why + " in " + what_); }

bool FreeRead::next(std::string_view& tok) {
  // Once a lone "/" has been met, every later read on this object is a null value and no further
  // record is read.
  if (slash_) {
    tok = {};
    return true;
  }
  if (repeatLeft_ > 0) {
    --repeatLeft_;
    tok = repeatTok_;
    return true;
  }
  // Blank records yield no tokens, so the loop reads on past them.
  while (pos_ >= toks_.size()) {
    if (!rt::readRecord(unit_, line_)) return false;
    toks_.clear();
    pos_ = 0;
    // Split on blanks, tabs and commas; a comma with no value before it is a null value.
    const std::size_t n = line_.size();
    std::size_t k = 0;
    bool afterComma = false;
    while (k < n) {
      const char c = line_[k];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++k;
        continue;
      }
      if (c == ',') {
        // "5,,7" gives 5, null, 7 and a leading comma gives a null first; a comma at the end of
        // the record adds nothing.
        if (afterComma || toks_.empty()) toks_.emplace_back(k, 0);
        afterComma = true;
        ++k;
        continue;
      }
      const std::size_t from = k;
      while (k < n && line_[k] != ' ' && line_[k] != '\t' && line_[k] != '\r' && line_[k] != ',') ++k;
      toks_.emplace_back(from, k - from);
      afterComma = false;
      // A comma right after a value only ends it.
      if (k < n && line_[k] == ',') {
        afterComma = true;
        ++k;
      }
    }
  }
  tok = std::string_view(line_).substr(toks_[pos_].first, toks_[pos_].second);
  ++pos_;
  if (tok == "/") {
    slash_ = true;
    tok = {};
    return true;
  }
  const auto star = tok.find('*');
  // "3*7" returns 7 now and leaves two repeats; "2*" gives two null values. A token whose front
  // part is no positive count, such as "0*5", is passed on whole.
  if (star != std::string_view::npos && star > 0) {
    long r = 0;
    const char* from = tok.data() + (tok[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(from, tok.data() + star, r);
    if (ec == std::errc() && end == tok.data() + star && r > 0) {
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
  if (t.empty()) return true;
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  // Rejects a lone sign, a second sign and forms such as "1.5" before the conversion.
  bool ok = i < t.size();
  for (std::size_t k = i; k < t.size(); ++k) ok = ok && t[k] >= '0' && t[k] <= '9';
  long long x = 0;
  if (ok) {
    // from_chars takes a minus but no plus.
    const char* from = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(from, t.data() + t.size(), x);
    ok = ec == std::errc() && end == t.data() + t.size();
  }
  // The conversion is made in 64 bits so that a value outside the int range is reported instead of
  // cut off by the cast.
  if (!ok || x > 2147483647LL || x < -2147483648LL)
    fail("an integer was expected, found \"" + std::string(t) + "\"");
  v = static_cast<int>(x);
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

// Here a null value gives 0, and the end of the file is an error.
int FreeRead::integer() {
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
