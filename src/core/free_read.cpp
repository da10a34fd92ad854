#include "core/free_read.h"

#include <cerrno>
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

bool FreeRead::next(std::string& tok) {
  if (slash_) {
    tok.clear();
    return true;
  }
  if (repeatLeft_ > 0) {
    --repeatLeft_;
    tok = repeatTok_;
    return true;
  }
  while (pos_ >= toks_.size()) {
    std::string line;
    if (!rt::readRecord(unit_, line)) return false;
    toks_.clear();
    pos_ = 0;
    // Split on blanks, tabs and commas; a comma with no value before it is a null value.
    std::string cur;
    bool have = false, afterComma = false;
    for (char c : line) {
      if (c == ' ' || c == '\t' || c == '\r') {
        if (have) toks_.push_back(cur), cur.clear(), have = false, afterComma = false;
      } else if (c == ',') {
        if (have) {
          toks_.push_back(cur), cur.clear(), have = false;
        } else if (afterComma || toks_.empty()) {
          toks_.emplace_back();
        }
        afterComma = true;
      } else {
        cur += c, have = true;
      }
    }
    if (have) toks_.push_back(cur);
  }
  tok = toks_[pos_++];
  if (tok == "/") {
    slash_ = true;
    tok.clear();
    return true;
  }
  const auto star = tok.find('*');
  if (star != std::string::npos && star > 0) {
    char* end = nullptr;
    const long r = std::strtol(tok.c_str(), &end, 10);
    if (end == tok.c_str() + star && r > 0) {
      repeatTok_ = tok.substr(star + 1);
      repeatLeft_ = r - 1;
      tok = repeatTok_;
    }
  }
  return true;
}

bool FreeRead::integer(int& v) {
  std::string t;
  if (!next(t)) return false;
  if (t.empty()) return true;
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  bool ok = i < t.size();
  for (std::size_t k = i; k < t.size(); ++k) ok = ok && t[k] >= '0' && t[k] <= '9';
  errno = 0;
  const long x = ok ? std::strtol(t.c_str(), nullptr, 10) : 0;
  if (!ok || errno != 0 || x > 2147483647L || x < -2147483648L)
    fail("an integer was expected, found \"" + t + "\"");
  v = static_cast<int>(x);
  return true;
}

bool FreeRead::real(double& v) {
  std::string t;
  if (!next(t)) return false;
  if (t.empty()) return true;
  const auto x = rt::parseNumber(t);
  if (!x) fail("a number was expected, found \"" + t + "\"");
  if (std::fabs(*x) > kLargestDataValue) fail("the value " + t + " is beyond +-1e50");
  v = *x;
  return true;
}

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
