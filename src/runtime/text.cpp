/*
 * Pads, compares and parses blank-padded text, where trailing blanks carry no meaning and
 * positions count from 1. Comparison goes through rtrim and environment values through fpad, so
 * both keep the same blank rule. parseNumber rewrites its token into a spelling that from_chars
 * accepts, then converts that copy.
 */
#include "runtime/text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace zelk::rt {

std::string fpad(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

std::string_view rtrim(std::string_view s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

// Only trailing blanks are ignored: "AB" equals "AB  " but not " AB".
bool feq(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::size_t findFirst(std::string_view s, char c) {
  std::size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t findLast(std::string_view s, char c) {
  std::size_t p = s.rfind(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

double f32(double x) { return static_cast<double>(static_cast<float>(x)); }

std::optional<double> parseNumber(std::string_view t) {
  // sign, digits with an optional point, then an optional exponent: E or D
  // with an optional sign, or a bare sign ("1.5+3").
  char local[96];
  // Declared out here because buf may point into it until the conversion is done.
  std::string big;
  char* buf = local;
  // The copy can outgrow the token by one character: "1.5+3" becomes "1.5e+3".
  if (t.size() + 2 > sizeof local) {
    big.resize(t.size() + 2);
    buf = big.data();
  }
  std::size_t len = 0, i = 0, n = t.size();
  auto digit = [&](std::size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    // A leading plus is dropped, since from_chars does not accept one.
    if (t[i] == '-') buf[len++] = '-';
    ++i;
  }
  std::size_t digits = 0;
  while (digit(i)) buf[len++] = t[i++], ++digits;
  if (i < n && t[i] == '.') {
    buf[len++] = t[i++];
    while (digit(i)) buf[len++] = t[i++], ++digits;
  }
  // Refuses an empty token, a lone sign and a lone point.
  if (digits == 0) return std::nullopt;
  bool negativeExponent = false;
  if (i < n) {
    char c = t[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return std::nullopt;
    }
    buf[len++] = 'e';
    if (i < n && (t[i] == '+' || t[i] == '-')) {
      negativeExponent = t[i] == '-';
      buf[len++] = t[i++];
    }
    std::size_t ed = 0;
    while (digit(i)) buf[len++] = t[i++], ++ed;
    if (ed == 0 || i != n) return std::nullopt;
  }
  // from_chars raises no floating-point exception, and a value beyond the
  // double range is refused rather than carried on as an infinity.
  double v = 0;
  auto [ptr, ec] = std::from_chars(buf, buf + len, v);
  // from_chars reports overflow and underflow with the same code, so the exponent's sign tells
  // them apart: 1e-400 gives zero, 1e400 is refused.
  if (ec == std::errc::result_out_of_range && negativeExponent) {
    return buf[0] == '-' ? -0.0 : 0.0;  // below the smallest double
  }
  if (ec != std::errc() || ptr != buf + len) return std::nullopt;
  return v;
}

std::string getenvFixed(const char* name, std::size_t len) {
  const char* v = std::getenv(name);
  return fpad(v ? std::string_view(v) : std::string_view(), len);
}

std::string gtext(double v, int digits) {
  char b[40];
  // Bounded by the buffer: a text longer than 39 characters is cut there.
  std::snprintf(b, sizeof b, "%.*g", digits, v);
  return b;
}

}  // namespace zelk::rt
