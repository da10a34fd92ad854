/*
 * Turns a Fortran-style format string and a list of items into text, and also offers list-directed
 * output and single-field helpers. Parser builds a tree of FormatNode; Writer walks that tree and
 * pulls values through a Cursor, handing each one to an append function that adds one field to the
 * output string. When items remain at the end of the tree, Writer starts a new record at the
 * reversion point. On the main thread parsed trees are kept in a cache, and the write functions
 * share one buffer, so they refuse a parallel loop before touching it. A global switch, read deep
 * inside the field functions, decides whether a value too wide for its field becomes asterisks or
 * a shortened exponent form.
 */
#include "runtime/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "runtime/channel_table.h"
#include "runtime/format_parse.h"
#include "runtime/parallel_guard.h"
#include "runtime/stop.h"

namespace zelk::rt {
namespace detail {

// Read by exponentInstead. appendG and fmtGWidened switch it off for a while and put the old value
// back, so a new return path between those two steps must restore it too.
bool exponentWhereTooWide = false;

namespace {

// ---------------------------------------------------------------- parsing

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The outer parentheses are optional, but once opened they must close, and only blanks may
  // follow. The last group at the top level wins as reversion point: in (I3,2(I4),A) the nodes are
  // 0, 1 and 2, and reversion becomes 1. Without a group it stays 0, the start of the format.
  ParsedFormat run() {
    ParsedFormat f;
    f.source = std::string(s_);
    skipBlanks();
    bool wrapped = pos_ < s_.size() && s_[pos_] == '(';
    if (wrapped) ++pos_;
    f.nodes = list(wrapped);
    skipBlanks();
    if (pos_ != s_.size()) fail("text after the closing parenthesis");
    for (std::size_t k = 0; k < f.nodes.size(); ++k) {
      if (f.nodes[k].type == FormatNode::Group) f.reversion = k;
    }
    f.hasData = hasData(f.nodes);
    return f;
  }

 private:
  // Looks into groups as well, since a data descriptor may sit at any depth. Writer::run needs the
  // answer to avoid repeating a format that can't consume an item.
  static bool hasData(const std::vector<FormatNode>& nodes) {
    for (const FormatNode& n : nodes) {
      if (n.isData() || (n.type == FormatNode::Group && hasData(n.children))) return true;
    }
    return false;
  }

  [[noreturn]] void fail(const std::string& why) {
    stop(2, "zelk: format " + std::string(s_) + ": " + why + " at column " + std::to_string(pos_ + 1));
  }

  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }

  bool digitHere() {
    skipBlanks();
    return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9';
  }

  // Blanks between digits are skipped, so "1 2" reads as 12. The limit is tested after each digit,
  // which stops v long before it could overflow.
  int number() {
    if (!digitHere()) fail("a number is missing");
    long v = 0;
    while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == ' ')) {
      if (s_[pos_] != ' ') v = v * 10 + (s_[pos_] - '0');
      if (v > 100000) fail("number too large");
      ++pos_;
    }
    return static_cast<int>(v);
  }

  char peekUpper() {
    skipBlanks();
    if (pos_ >= s_.size()) return 0;
    char c = s_[pos_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }

  // w.d with an optional Ee.
  void widthDot(FormatNode& n, bool exponent) {
    n.w = number();
    if (peekUpper() != '.') fail("a '.d' is missing");
    ++pos_;
    n.d = number();
    if (exponent && peekUpper() == 'E') {
      // An E after w.d may be the exponent width or the start of the next descriptor. In
      // "E12.4ES10.3" the letter after this E is no digit, so the position goes back to the E and
      // list() reads ES10.3 as a node of its own.
      std::size_t save = pos_++;
      if (digitHere()) {
        n.e = number();
      } else {
        pos_ = save;
      }
    }
  }

  // Reads nodes up to the matching parenthesis, or to the end of the string at the outer level. A
  // nested call consumes its own ')', so the caller goes on right behind it. Commas are skipped
  // like blanks and are not required between descriptors.
  std::vector<FormatNode> list(bool nested) {
    std::vector<FormatNode> out;
    while (true) {
      skipBlanks();
      while (pos_ < s_.size() && (s_[pos_] == ',' || s_[pos_] == ' ')) ++pos_;
      if (pos_ >= s_.size()) {
        if (nested) fail("a closing parenthesis is missing");
        return out;
      }
      if (s_[pos_] == ')') {
        if (!nested) fail("unbalanced parenthesis");
        ++pos_;
        return out;
      }
      // -1 marks an absent count, which becomes 1. A written 0 is kept, and exec then passes over
      // the node.
      int repeat = -1;
      if (digitHere()) repeat = number();
      char c = peekUpper();
      FormatNode n;
      n.repeat = repeat < 0 ? 1 : repeat;
      switch (c) {
        case '(':
          ++pos_;
          n.type = FormatNode::Group;
          n.children = list(true);
          break;
        case '\'':
        case '"': {
          char q = s_[pos_++];
          n.type = FormatNode::Literal;
          while (true) {
            if (pos_ >= s_.size()) fail("unterminated text");
            if (s_[pos_] == q) {
              // A doubled quote stands for one quote in the text: 'it''s' gives it's. The quote
              // that opened the text decides which one ends it, so the other kind needs no
              // doubling.
              if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                n.text.push_back(q);
                pos_ += 2;
                continue;
              }
              ++pos_;
              break;
            }
            n.text.push_back(s_[pos_++]);
          }
          break;
        }
        case '/':
          ++pos_;
          n.type = FormatNode::Slash;
          break;
        case ':':
          ++pos_;
          n.type = FormatNode::Colon;
          break;
        case 'X':
          ++pos_;
          n.type = FormatNode::X;
          // For X the leading number is a width, not a repetition: 5X becomes one node with w 5
          // and repeat 1.
          n.w = n.repeat;
          n.repeat = 1;
          break;
        case 'I':
          ++pos_;
          n.type = FormatNode::I;
          if (digitHere()) {
            n.w = number();
            if (peekUpper() == '.') {
              ++pos_;
              n.m = number();
            }
          } else {
            n.w = 12;
          }
          break;
        case 'F':
          ++pos_;
          n.type = FormatNode::F;
          widthDot(n, false);
          break;
        case 'E':
          ++pos_;
          n.type = FormatNode::E;
          if (peekUpper() == 'S') {
            ++pos_;
            n.type = FormatNode::ES;
          }
          widthDot(n, true);
          break;
        case 'G':
          ++pos_;
          n.type = FormatNode::G;
          widthDot(n, true);
          break;
        case 'A':
          ++pos_;
          n.type = FormatNode::A;
          // A bare A leaves w at -1, which appendA takes as "the whole text".
          if (digitHere()) n.w = number();
          break;
        default:
          fail(c ? std::string("unsupported descriptor '") + s_[pos_] + "'" : "unexpected end");
      }
      if (n.type == FormatNode::X && n.w == 0) fail("0X");
      out.push_back(std::move(n));
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// The is_transparent mark, together with std::equal_to<>, lets find() take a string_view, so a
// cache hit builds no std::string.
struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Each parsed format is a heap object of its own and no entry is erased here, so the references
// parsedFormat hands out survive later insertions.
std::unordered_map<std::string, std::unique_ptr<ParsedFormat>, Hash, std::equal_to<>>& cache() {
  static std::unordered_map<std::string, std::unique_ptr<ParsedFormat>, Hash, std::equal_to<>> c;
  return c;
}

// ---------------------------------------------------------------- fields

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// Width 0 means as narrow as the body needs. A body that is too long is replaced as a whole, not
// cut: "1234" in width 3 gives "***".
void rightAlign(std::string& out, int w, std::string_view body) {
  if (w == 0) {
    out.append(body);
  } else if (static_cast<int>(body.size()) > w) {
    stars(out, w);
  } else {
    out.append(static_cast<std::size_t>(w) - body.size(), ' ');
    out.append(body);
  }
}

// NaN and infinities, as the Fortran run-time writes them.
bool nonFinite(std::string& out, double v, int w) {
  if (std::isfinite(v)) return false;
  if (std::isnan(v)) {
    if (w > 0 && w < 3) {
      stars(out, w);
    } else {
      rightAlign(out, w, "NaN");
    }
    return true;
  }
  bool neg = std::signbit(v);
  // The long word needs 8 characters, 9 with a minus sign. Width 0 sets no limit and counts as 9,
  // so it gets the long word; minus infinity in width 8 becomes "    -Inf".
  int room = w == 0 ? 9 : w;
  std::string body = neg ? "-" : "";
  body += room >= (neg ? 9 : 8) ? "Infinity" : "Inf";
  rightAlign(out, w, body);
  return true;
}

void appendInt(std::string& out, std::int64_t v, int w, int m) {
  char buf[32];
  // Negating in unsigned arithmetic gives the right magnitude even for the smallest int64, whose
  // positive counterpart doesn't fit the signed type.
  std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char* p = std::to_chars(buf, buf + sizeof buf, a).ptr;
  std::size_t n = static_cast<std::size_t>(p - buf);
  char body[64];
  std::size_t len = 0;
  if (v < 0) body[len++] = '-';
  // With a minimum of zero digits, as in I5.0, the value 0 is written as blanks alone.
  if (m == 0 && v == 0) {
    rightAlign(out, w, std::string_view(body, len));
    return;
  }
  if (m > static_cast<int>(n)) {
    // Fills up to m digits behind the sign: -7 with I6.3 gives "  -007". The cap keeps sign, zeros
    // and digits together inside body.
    std::size_t z = std::min<std::size_t>(static_cast<std::size_t>(m) - n, 30);
    std::memset(body + len, '0', z);
    len += z;
  }
  std::memcpy(body + len, buf, n);
  len += n;
  rightAlign(out, w, std::string_view(body, len));
}

// Declared ahead because exponentInstead and appendE call each other.
void appendE(std::string& out, double v, int w, int d, int e, bool scientific);

// The exponent form of a value too wide for its field of width w: as many
// decimals as fit, up to d (at least one), after a blank that keeps it apart
// from the field before. False when the field is too narrow for any, or the
// switch is off.
bool exponentInstead(std::string& out, double v, int w, int d) {
  // The 7 places are the blank, a sign, the point and four for the exponent. F10.6 with 12345678.9
  // gets fit = min(6, 3) = 3 and yields " 0.123E+08". A negative value loses its leading zero and
  // still fits, so the appendE call below doesn't come back here.
  const int fit = std::min(std::max(d, 1), w - 7);
  if (!exponentWhereTooWide || fit < 1) return false;
  out += ' ';
  appendE(out, v, w - 1, fit, 0, false);
  return true;
}

void appendF(std::string& out, double v, int w, int d) {
  if (nonFinite(out, v, w)) return;
  char buf[400];
  double a = std::fabs(v);
  // The byte before start is kept free for a minus sign, and the limit passed to to_chars leaves
  // room for the point added below when d is 0.
  char* start = buf + 1;
  auto res = std::to_chars(start, buf + sizeof buf - 2, a, std::chars_format::fixed, d);
  // The digits did not fit the buffer. No text exists to align, so the exponent form or asterisks
  // take its place.
  if (res.ec != std::errc()) {
    if (!exponentInstead(out, v, w, d)) stars(out, w);
    return;
  }
  char* end = res.ptr;
  // to_chars writes no point at precision 0, but an F field has one: 3.0 with F4.0 gives "  3.".
  if (d == 0) *end++ = '.';
  // The leading zero of a value below one goes first when room is short.
  bool leadingZero = start[0] == '0' && start[1] == '.' && d > 0;
  bool neg = std::signbit(v);
  std::size_t len = static_cast<std::size_t>(end - start) + (neg ? 1 : 0);
  // -0.25 with F4.2 is five characters long and becomes "-.25". Width 0 drops the zero whenever
  // there is one. The sign goes in only after this, directly before whichever character now comes
  // first.
  if (leadingZero && (w == 0 || static_cast<int>(len) > w)) {
    ++start;
    --len;
  }
  if (neg) *--start = '-';
  if (w > 0 && static_cast<int>(len) > w && exponentInstead(out, v, w, d)) return;
  rightAlign(out, w, std::string_view(start, len));
}

// Exponent field: "E+dd", or "+ddd" for three digits, or Ee digits.
bool exponentField(char* p, std::size_t& len, int exp, int e) {
  char sign = exp < 0 ? '-' : '+';
  int a = std::abs(exp);
  // Without Ee the exponent takes four characters in either form, a third digit pushing out the
  // letter: 5 gives "E+05", 101 gives "+101". exponentInstead counts on that length when it
  // reserves its places.
  if (e == 0) {
    if (a <= 99) {
      p[len++] = 'E';
      p[len++] = sign;
      p[len++] = static_cast<char>('0' + a / 10);
      p[len++] = static_cast<char>('0' + a % 10);
      return true;
    }
    if (a <= 999) {
      p[len++] = sign;
      p[len++] = static_cast<char>('0' + a / 100);
      p[len++] = static_cast<char>('0' + a / 10 % 10);
      p[len++] = static_cast<char>('0' + a % 10);
      return true;
    }
    return false;
  }
  long limit = 1;
  for (int k = 0; k < e; ++k) limit *= 10;
  // More digits than e allows: nothing has been written, and appendE answers false with asterisks.
  // With e 3, an exponent of -5 gives "E-005".
  if (a >= limit) return false;
  p[len++] = 'E';
  p[len++] = sign;
  for (int k = e - 1; k >= 0; --k) {
    long div = 1;
    for (int j = 0; j < k; ++j) div *= 10;
    p[len++] = static_cast<char>('0' + a / div % 10);
  }
  return true;
}

// Significant digits of |v| rounded to n digits, and the decimal exponent of
// the first one (v = d.ddd x 10^exp10). Zero gives zeros and exponent 0.
void digitsOf(double a, int n, char* digits, int& exp10) {
  if (a == 0) {
    std::memset(digits, '0', static_cast<std::size_t>(n));
    exp10 = 0;
    return;
  }
  char buf[64];
  char* end = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, n - 1).ptr;
  *end = 0;
  std::size_t k = 0;
  char* p = buf;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[k++] = *p;
  }
  // p is at 'e', then a sign and at least two digits
  int sign = p[1] == '-' ? -1 : 1;
  int e = 0;
  for (const char* q = p + 2; q < end; ++q) e = e * 10 + (*q - '0');
  exp10 = sign * e;
}

void appendE(std::string& out, double v, int w, int d, int e, bool scientific) {
  if (nonFinite(out, v, w)) return;
  char digits[128];
  // The scientific form has one digit before the point on top of the d behind it; the other form
  // has all its digits behind the point.
  int n = std::min(d + (scientific ? 1 : 0), 100);
  if (n < 1) n = 1;
  int exp10 = 0;
  digitsOf(std::fabs(v), n, digits, exp10);
  char body[160];
  std::size_t len = 0;
  bool neg = std::signbit(v);
  if (neg) body[len++] = '-';
  int exp;
  if (scientific) {
    body[len++] = digits[0];
    body[len++] = '.';
    std::memcpy(body + len, digits + 1, static_cast<std::size_t>(n - 1));
    len += static_cast<std::size_t>(n - 1);
    exp = exp10;
  } else {
    body[len++] = '0';
    body[len++] = '.';
    std::memcpy(body + len, digits, static_cast<std::size_t>(n));
    len += static_cast<std::size_t>(n);
    // The form 0.ddd moves the point one place left, so the exponent goes up by one: 25 with d 4
    // has digits 2500 and exp10 1, giving 0.2500E+02. Zero is exempt and keeps E+00.
    exp = std::fabs(v) == 0 ? 0 : exp10 + 1;
  }
  if (!exponentField(body, len, exp, e)) {
    stars(out, w);
    return;
  }
  std::string_view s(body, len);
  // The scientific form is left out because its digit before the point carries value. For a
  // negative number the zero sits at index 1, behind the sign.
  if (!scientific && w > 0 && static_cast<int>(len) > w) {
    // Without the leading zero: "-.2500E+02".
    std::size_t zero = neg ? 1 : 0;
    std::memmove(body + zero, body + zero + 1, len - zero - 1);
    s = std::string_view(body, len - 1);
  }
  // Fewer decimals are tried only when the plain exponent form is still too long without its zero.
  // A field with an explicit Ee goes to asterisks instead.
  if (w > 0 && static_cast<int>(s.size()) > w && !scientific && e == 0 && d > w - 7 &&
      exponentInstead(out, v, w, w - 7))
    return;
  rightAlign(out, w, s);
}

// Values whose d significant digits fit around a point use the F form with d - k decimals, then
// blanks where the exponent would stand; others go to appendE. G12.4 with 3.14159 has k = 1, so it
// is written as F8.3 plus four blanks: "   3.142    ".
void appendG(std::string& out, double v, int w, int d, int e) {
  if (nonFinite(out, v, w)) return;
  int blanks = e > 0 ? e + 2 : 4;
  double a = std::fabs(v);
  int k;
  if (a == 0) {
    k = 1;
  } else {
    char digits[128];
    int exp10;
    // The choice rests on the rounded value: 9999.96 with d 4 rounds to 1.000e4, so k is 5, above
    // d, and the E form is used.
    digitsOf(a, std::min(std::max(d, 1), 100), digits, exp10);
    k = exp10 + 1;
  }
  if (k >= 0 && k <= d) {
    // No column would be left for the number, and passing on a width of 0 would mean "no limit" to
    // appendF.
    if (w > 0 && w <= blanks) {
      if (!exponentInstead(out, v, w, d)) stars(out, w);
      return;
    }
    std::size_t at = out.size();
    const bool exponentOn = exponentWhereTooWide;
    exponentWhereTooWide = false;  // the F part's field is not the value's
    appendF(out, v, w == 0 ? 0 : w - blanks, d - k);
    exponentWhereTooWide = exponentOn;
    // appendF puts an asterisk first only when the value did not fit. The partial field is removed
    // and the full width w tried, which is why the switch has to be back at its old value by now.
    if (out.size() > at && out[at] == '*') {
      out.resize(at);
      if (!exponentInstead(out, v, w, d))
        stars(out, w);  // the whole field, as for any value that does not fit
      return;
    }
    out.append(static_cast<std::size_t>(blanks), ' ');
  } else {
    appendE(out, v, w, d, e, false);
  }
}

// A negative width writes the whole text. Otherwise a long text keeps its first w characters and a
// short one is padded on the left: "abc" gives "ab" with A2 and "  abc" with A5.
void appendA(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
  } else if (static_cast<int>(s.size()) >= w) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    out.append(static_cast<std::size_t>(w) - s.size(), ' ');
    out.append(s);
  }
}

// ---------------------------------------------------------------- writing

class Cursor {
 public:
  Cursor(const Item* b, const Item* e) : it_(b), end_(e) {}

  // Must return true before kind() or a take call. It is the step that moves past used-up spans,
  // and empty ones are skipped here without counting as items.
  bool more() {
    while (it_ != end_) {
      if (it_->kind == Item::IntSpan && sub_ >= it_->is.size()) {
        next();
      } else if (it_->kind == Item::RealSpan && sub_ >= it_->rs.size()) {
        next();
      } else {
        return true;
      }
    }
    return false;
  }

  // The kind of the current element (Int, Real or Text).
  Item::Kind kind() const {
    if (it_->kind == Item::IntSpan) return Item::Int;
    if (it_->kind == Item::RealSpan) return Item::Real;
    return it_->kind;
  }
  std::int64_t takeInt() {
    // For a span only the index advances; leaving the span is put off until the next more().
    std::int64_t v = it_->kind == Item::IntSpan ? it_->is[sub_++] : it_->i;
    if (it_->kind != Item::IntSpan) next();
    ++count_;
    return v;
  }
  // Integers are converted, so F, E and ES accept them: 3 with F5.1 gives "  3.0".
  double takeReal() {
    double v;
    if (it_->kind == Item::RealSpan) {
      v = it_->rs[sub_++];
    } else if (it_->kind == Item::IntSpan) {
      v = static_cast<double>(it_->is[sub_++]);
    } else {
      v = it_->kind == Item::Int ? static_cast<double>(it_->i) : it_->r;
      next();
    }
    ++count_;
    return v;
  }
  // Returns a view of the item's text, not a copy.
  std::string_view takeText() {
    std::string_view s = it_->s;
    next();
    ++count_;
    return s;
  }
  int count() const { return count_; }

 private:
  void next() {
    ++it_;
    sub_ = 0;
  }
  const Item* it_;
  const Item* end_;
  std::size_t sub_ = 0;
  int count_ = 0;
};

const char* kindName(Item::Kind k) {
  return k == Item::Int ? "an integer" : k == Item::Real ? "a real number" : "a text";
}

// Holds references to the format, the output and the cursor, so all three must outlive it.
class Writer {
 public:
  Writer(const ParsedFormat& f, std::string& out, Cursor& items) : f_(f), out_(out), items_(items) {}

  // Format reversion: with (I3,2(I4)) and the items 1 to 5, the first pass writes 1, 2 and 3, then
  // a new record starts at the group and takes 4 and 5. Without the hasData check, a format such
  // as ('x') given an item would add records forever.
  void run() {
    if (!exec(f_.nodes, 0)) return;
    while (items_.more()) {
      if (!f_.hasData) stop(2, "zelk: format " + f_.source + " has no descriptor for its items");
      newRecord();
      if (!exec(f_.nodes, f_.reversion)) return;
    }
  }

 private:
  // Blanks still pending are dropped, so an X at the end of a record leaves no trailing blanks.
  void newRecord() {
    out_.push_back('\n');
    pendingX_ = 0;
  }

  // X only counts up pendingX_; the blanks appear once a literal or a data field follows.
  void flushX() {
    out_.append(static_cast<std::size_t>(pendingX_), ' ');
    pendingX_ = 0;
  }

  [[noreturn]] void mismatch(const FormatNode& n, Item::Kind k) {
    // Indexed by FormatNode::Type, so the order must match the enum's data types. The item has not
    // been taken yet, hence count() + 1 in the message.
    static const char* names[] = {"I", "F", "E", "ES", "G", "A"};
    stop(2, "zelk: format " + f_.source + ": item " + std::to_string(items_.count() + 1) + " is " +
                kindName(k) + ", written with " + names[n.type]);
  }

  void data(const FormatNode& n) {
    flushX();
    // Read before any take call, since taking moves the cursor on. The caller has already checked
    // more().
    Item::Kind k = items_.kind();
    switch (n.type) {
      case FormatNode::I:
        if (k != Item::Int) mismatch(n, k);
        appendInt(out_, items_.takeInt(), n.w, n.m);
        break;
      case FormatNode::F:
        if (k == Item::Text) mismatch(n, k);
        appendF(out_, items_.takeReal(), n.w, n.d);
        break;
      case FormatNode::E:
      case FormatNode::ES:
        if (k == Item::Text) mismatch(n, k);
        appendE(out_, items_.takeReal(), n.w, n.d, n.e, n.type == FormatNode::ES);
        break;
      case FormatNode::G:
        // G follows the item's kind: an integer is written as with Iw and a text as with Aw, so d
        // plays no part for them.
        if (k == Item::Int) {
          appendInt(out_, items_.takeInt(), n.w, -1);
        } else if (k == Item::Text) {
          appendA(out_, items_.takeText(), n.w);
        } else {
          appendG(out_, items_.takeReal(), n.w, n.d, n.e);
        }
        break;
      case FormatNode::A:
        if (k != Item::Text) mismatch(n, k);
        appendA(out_, items_.takeText(), n.w);
        break;
      default:
        break;
    }
  }

  // False when the output stops at a data descriptor without an item.
  bool exec(const std::vector<FormatNode>& nodes, std::size_t from) {
    for (std::size_t idx = from; idx < nodes.size(); ++idx) {
      const FormatNode& n = nodes[idx];
      for (int r = 0; r < n.repeat; ++r) {
        switch (n.type) {
          case FormatNode::X:
            pendingX_ += n.w;
            break;
          case FormatNode::Literal:
            flushX();
            out_.append(n.text);
            break;
          case FormatNode::Slash:
            newRecord();
            break;
          case FormatNode::Colon:
            // A colon ends the output only when no item is left. With one item, (2(I3,',')) writes
            // "  1," because literals go on until the next data descriptor, while (2(I3,:,','))
            // writes "  1".
            if (!items_.more()) return false;
            break;
          case FormatNode::Group:
            if (!exec(n.children, 0)) return false;
            break;
          default:
            if (!items_.more()) return false;
            data(n);
        }
      }
    }
    return true;
  }

  const ParsedFormat& f_;
  std::string& out_;
  Cursor& items_;
  int pendingX_ = 0;
};

void formatInto(std::string& out, std::string_view fmt, const Item* b, const Item* e) {
  Cursor items(b, e);
  if (inParallelLoop) {
    // The cache is the main thread's: a loop thread parses for itself.
    const ParsedFormat own = Parser(fmt).run();
    Writer w(own, out, items);
    w.run();
    return;
  }
  Writer w(parsedFormat(fmt), out, items);
  w.run();
}

// One buffer for all callers, emptied on each call: the text from an earlier call is gone, so
// finish with it before asking again.
std::string& scratch() {
  static std::string s;
  s.clear();
  return s;
}

// List-directed real: 17 significant digits, fixed between 0.1 and 1e17,
// else with a three-digit exponent.
void appendListReal(std::string& out, double v) {
  if (nonFinite(out, v, 25)) return;
  double a = std::fabs(v);
  char digits[32];
  int exp10 = 0;
  digitsOf(a, 17, digits, exp10);
  // Here 16 - exp10 decimals make 17 significant digits: 3.14 gets F20.16. The longest case, a
  // negative value just above -1 with 17 decimals, fills the 20 columns exactly. With the five
  // blanks, both forms are 25 wide.
  if (a == 0 || (exp10 >= -1 && exp10 <= 16)) {
    appendF(out, v, 20, a == 0 ? 16 : 16 - exp10);
    out.append(5, ' ');
    return;
  }
  char body[40];
  std::size_t len = 0;
  if (std::signbit(v)) body[len++] = '-';
  body[len++] = digits[0];
  body[len++] = '.';
  std::memcpy(body + len, digits + 1, 16);
  len += 16;
  // The result can be ignored: no double has a decimal exponent of more than three digits.
  exponentField(body, len, exp10, 3);
  rightAlign(out, 25, std::string_view(body, len));
}

void listInto(std::string& out, const Item* b, const Item* e) {
  Cursor items(b, e);
  bool first = true, prevText = false;
  while (items.more()) {
    Item::Kind k = items.kind();
    if (k == Item::Text) {
      // A blank separates a text from a number before it or opens the record, but two texts in a
      // row join: "a", "b" gives " ab".
      if (first || !prevText) out.push_back(' ');
      out.append(items.takeText());
      prevText = true;
    } else if (k == Item::Int) {
      std::int64_t v = items.takeInt();
      bool small =
          v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
      out.push_back(' ');
      // 11 columns hold the smallest 32-bit value with its sign, and 20 the smallest 64-bit one,
      // so neither turns into asterisks.
      appendInt(out, v, small ? 11 : 20, -1);
      prevText = false;
    } else {
      out.push_back(' ');
      appendListReal(out, items.takeReal());
      prevText = false;
    }
    first = false;
  }
}

}  // namespace

// The check comes first because even a lookup touches the shared cache. A format that fails to
// parse stops the run before anything is stored.
const ParsedFormat& parsedFormat(std::string_view fmt) {
  refuseInParallelLoop();
  auto& c = cache();
  auto it = c.find(fmt);
  if (it != c.end()) return *it->second;
  auto p = std::make_unique<ParsedFormat>(Parser(fmt).run());
  return *c.emplace(std::string(fmt), std::move(p)).first->second;
}

}  // namespace detail

std::string format(std::string_view fmt, Items items) {
  std::string out;
  detail::formatInto(out, fmt, items.begin(), items.end());
  return out;
}

std::string format(std::string_view fmt, const std::vector<Item>& items) {
  std::string out;
  detail::formatInto(out, fmt, items.data(), items.data() + items.size());
  return out;
}

// A loop thread never writes: it refuses before the shared buffer is touched.
void write(int unit, std::string_view fmt, Items items) {
  refuseInParallelLoop();
  std::string& buf = detail::scratch();
  detail::formatInto(buf, fmt, items.begin(), items.end());
  detail::writeText(unit, buf);
}

void write(int unit, std::string_view fmt, const std::vector<Item>& items) {
  refuseInParallelLoop();
  std::string& buf = detail::scratch();
  detail::formatInto(buf, fmt, items.data(), items.data() + items.size());
  detail::writeText(unit, buf);
}

std::string listFormat(Items items) {
  std::string out;
  detail::listInto(out, items.begin(), items.end());
  return out;
}

void writeList(int unit, Items items) {
  refuseInParallelLoop();
  std::string& buf = detail::scratch();
  detail::listInto(buf, items.begin(), items.end());
  detail::writeText(unit, buf);
}

std::string fmtI(std::int64_t v, int w) {
  std::string s;
  detail::appendInt(s, v, w, -1);
  return s;
}
std::string fmtF(double v, int w, int d) {
  std::string s;
  detail::appendF(s, v, w, d);
  return s;
}
std::string fmtE(double v, int w, int d) {
  std::string s;
  detail::appendE(s, v, w, d, 0, false);
  return s;
}
// A missing E in a finite result that isn't asterisks means a three-digit exponent pushed the
// letter out. The field is then built again with e = 3: 1e100 with w 12 and d 4 first gives "
// 0.1000+101", then " 0.1000E+101".
std::string fmtEReadable(double v, int w, int d) {
  std::string s = fmtE(v, w, d);
  if (std::isfinite(v) && s.find('E') == std::string::npos && s.find('*') == std::string::npos) {
    s.clear();
    detail::appendE(s, v, w, d, 3, false);
  }
  return s;
}
std::string fmtES(double v, int w, int d) {
  std::string s;
  detail::appendE(s, v, w, d, 0, true);
  return s;
}
std::string fmtG(double v, int w, int d) {
  std::string s;
  detail::appendG(s, v, w, d, 0);
  return s;
}
void setExponentWhereTooWide(bool on) { detail::exponentWhereTooWide = on; }
std::string fmtGWidened(double v, int w, int d) {
  const bool on = detail::exponentWhereTooWide;
  detail::exponentWhereTooWide = false;
  std::string s = fmtG(v, w, d);
  bool widened = false;
  for (int wide = w + 4; s.find('*') != std::string::npos && wide <= d + 12; wide += 4) {
    s = fmtG(v, wide, d);
    widened = true;
  }
  detail::exponentWhereTooWide = on;
  // A widened exponent form ends in a digit: a blank keeps the field after it apart.
  if (widened && !s.empty() && s.back() != ' ') s += ' ';
  return s;
}
std::string fmtA(std::string_view s, int w) {
  std::string r;
  detail::appendA(r, s, w);
  return r;
}

}  // namespace zelk::rt
