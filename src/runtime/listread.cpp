/*
 * Reads text records, from a unit or from a string, into the caller's integers, reals, texts and
 * spans. Source hands out one line at a time and Targetor walks the items; between them ListReader
 * cuts a line into tokens at separators, while FormattedReader cuts it into columns under a parsed
 * format. Both paths ask more() before they look at an item or set it. Each read builds its own
 * reader, so the unread rest of its last line is dropped when it returns. A failure keeps the
 * items already stored and leaves its message in lastError() for errorText().
 */
#include "runtime/listread.h"

#include <charconv>
#include <cstdint>

#include "runtime/channels.h"
#include "runtime/format_parse.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk::rt {
namespace {

// One message for the whole process, overwritten by the next failure and not cleared by a read
// that succeeds, so it is meaningful only straight after a status other than Ok.
std::string& lastError() {
  static std::string e;
  return e;
}

// Records from a unit or from a string.
class Source {
 public:
  // The unit must be 0 or more: the sign of unit_ is what tells a unit from a text.
  explicit Source(int unit) : unit_(unit) {}
  // The text is viewed, not copied, and must outlive the Source.
  explicit Source(std::string_view text) : text_(text) {}

  bool next(std::string& line) {
    if (unit_ >= 0) return readRecord(unit_, line);
    // A final newline starts no further record: "a\n" gives one line. The test on line_ lets an
    // empty text still give one empty record. Without a final newline pos_ ends one past the size,
    // which the first test catches.
    if (pos_ > text_.size() || (pos_ == text_.size() && line_ > 0)) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line.assign(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    ++line_;
    return true;
  }

  std::string where() const {
    if (unit_ >= 0) return "file " + fileName(unit_) + ", line " + std::to_string(lineNumber(unit_));
    return "text, line " + std::to_string(line_);
  }
  // What a failed read there says, with the unit's note.
  std::string failure(const std::string& what) const {
    const std::string note = unit_ >= 0 ? errorNote(unit_) : std::string();
    return "zelk: error reading " + where() + ": " + what + (note.empty() ? "" : "; " + note);
  }

 private:
  int unit_ = -1;
  std::string_view text_;
  std::size_t pos_ = 0;
  long line_ = 0;
};

// Walks the targets element by element (spans expanded).
class Targetor {
 public:
  Targetor(const Target* b, const Target* e) : it_(b), end_(e) {}

  // Must come before kind() or a setter: advance() only counts up within a span, and the step off
  // a finished span happens here. The loop also passes over empty spans, several in a row if need
  // be.
  bool more() {
    while (it_ != end_) {
      if ((it_->kind == Target::IntSpan && sub_ >= it_->is.size()) ||
          (it_->kind == Target::RealSpan && sub_ >= it_->rs.size())) {
        ++it_;
        sub_ = 0;
      } else {
        return true;
      }
    }
    return false;
  }
  // A span reports the kind of its elements, so the readers need no case for spans.
  Target::Kind kind() const {
    if (it_->kind == Target::IntSpan) return Target::Int;
    if (it_->kind == Target::RealSpan) return Target::Real;
    return it_->kind;
  }
  std::size_t textLength() const { return it_->len; }
  void setInt(int v) {
    if (it_->kind == Target::IntSpan) {
      it_->is[sub_] = v;
    } else {
      *it_->i = v;
    }
    advance();
  }
  void setReal(double v) {
    if (it_->kind == Target::RealSpan) {
      it_->rs[sub_] = v;
    } else {
      *it_->r = v;
    }
    advance();
  }
  void setText(std::string_view s) {
    *it_->s = fpad(s, it_->len);
    advance();
  }
  void skip() { advance(); }

 private:
  void advance() {
    if (it_->kind == Target::IntSpan || it_->kind == Target::RealSpan) {
      ++sub_;
    } else {
      ++it_;
      sub_ = 0;
    }
  }
  const Target* it_;
  const Target* end_;
  std::size_t sub_ = 0;
};

const char* expected(Target::Kind k) {
  return k == Target::Int ? "an integer" : k == Target::Real ? "a real number" : "a text";
}

// The whole of t must be the number: "12.5" fails because from_chars stops at the point.
// from_chars takes no leading '+', so it is stepped over first. Reading into a long long lets the
// range test turn away 2147483648 instead of cutting it to an int.
std::optional<int> parseInt(std::string_view t) {
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  long long v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

class ListReader {
 public:
  enum Tok { Value, Null, Slash, End };

  explicit ListReader(Source& src) : src_(src) {}

  bool start() {
    if (!src_.next(line_)) return false;
    pos_ = 0;
    return true;
  }

  Tok next(std::string& tok, bool& quoted) {
    // A pending repeat is served before the line is looked at, so one r*value can fill r items of
    // different kinds, each converted on its own.
    if (repeatLeft_ > 0) {
      --repeatLeft_;
      tok = repeatTok_;
      quoted = repeatQuoted_;
      return repeatNull_ ? Null : Value;
    }
    while (true) {
      while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
      if (pos_ >= line_.size()) {
        if (!src_.next(line_)) return End;
        pos_ = 0;
        continue;
      }
      char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        // The first comma after a value only closes it; another one stands for an empty item.
        // "1,,3" gives 1, Null, 3 and ",5" gives Null, 5. The flag survives a line end, so a comma
        // opening the next line still belongs to the value before it.
        if (afterValue_) {
          afterValue_ = false;
          continue;
        }
        return Null;
      }
      // pos_ stays on the slash, so a further call would return Slash again.
      if (c == '/') return Slash;
      break;
    }
    afterValue_ = true;
    // r*value, r*'text' or r* (r null values)
    std::size_t d = pos_;
    while (d < line_.size() && line_[d] >= '0' && line_[d] <= '9') ++d;
    int repeat = 1;
    if (d > pos_ && d < line_.size() && line_[d] == '*') {
      // For "3*1.5" the count is 3 and pos_ moves on to the '1'. A count too large for an int also
      // gives 0 here and is then treated like "0*".
      repeat = parseInt(std::string_view(line_).substr(pos_, d - pos_)).value_or(0);
      if (repeat >= 1) {
        pos_ = d + 1;
      } else {
        repeat = 1;  // "0*": not a count, the conversion reports the word
      }
    }
    // Only a count can lead to a null here, since the loop above stops at a character that begins
    // a value: "2*" before a blank, comma, slash or line end means two nulls. A quote is not among
    // the tests, so '' is an empty text and not a null.
    bool null = pos_ >= line_.size() || isBlank(line_[pos_]) || line_[pos_] == ',' || line_[pos_] == '/';
    tok.clear();
    quoted = false;
    if (!null) readValue(tok, quoted);
    if (repeat > 1) {
      // This call delivers the first of the items itself.
      repeatLeft_ = repeat - 1;
      repeatTok_ = tok;
      repeatQuoted_ = quoted;
      repeatNull_ = null;
    }
    return null ? Null : Value;
  }

 private:
  // A bare word runs up to a blank, comma or slash, so a text holding one of these must be quoted.
  // Inside quotes the delimiter is written twice: 'don''t' gives don't.
  void readValue(std::string& tok, bool& quoted) {
    char c = line_[pos_];
    if (c == '\'' || c == '"') {
      quoted = true;
      ++pos_;
      while (pos_ < line_.size()) {
        if (line_[pos_] == c) {
          if (pos_ + 1 < line_.size() && line_[pos_ + 1] == c) {
            tok.push_back(c);
            pos_ += 2;
            continue;
          }
          ++pos_;
          return;
        }
        tok.push_back(line_[pos_++]);
      }
      return;  // unclosed at the end of the line: take what is there
    }
    std::size_t from = pos_;
    while (pos_ < line_.size() && !isBlank(line_[pos_]) && line_[pos_] != ',' && line_[pos_] != '/') ++pos_;
    tok.assign(line_, from, pos_ - from);
  }

  Source& src_;
  std::string line_;
  std::size_t pos_ = 0;
  bool afterValue_ = false;
  int repeatLeft_ = 0;
  std::string repeatTok_;
  bool repeatQuoted_ = false;
  bool repeatNull_ = false;
};

std::string quoteFound(std::string_view tok) {
  std::string r(1, '\'');
  r.append(tok.substr(0, 40));
  if (tok.size() > 40) r.append("...");
  r.push_back('\'');
  return r;
}

// Pairs tokens with items until the items run out or a slash ends the list, which still counts as
// Ok. Each item is stored as soon as its token converts, so the earlier ones hold their new values
// after End or Error.
ReadStatus listRead(Source& src, const Target* b, const Target* e) {
  Targetor t(b, e);
  ListReader r(src);
  auto fail = [&](ReadStatus s, const std::string& what) {
    lastError() = src.failure(what);
    return s;
  };
  // The record is fetched before the items are looked at, so a read with no items still consumes a
  // line.
  if (!r.start()) {
    return fail(ReadStatus::End, t.more() ? std::string("end of file, expected ") + expected(t.kind())
                                          : std::string("end of file"));
  }
  std::string tok;
  bool quoted = false;
  while (t.more()) {
    Target::Kind k = t.kind();
    ListReader::Tok kind = r.next(tok, quoted);
    if (kind == ListReader::End)
      return fail(ReadStatus::End, std::string("end of file, expected ") + expected(k));
    if (kind == ListReader::Slash) break;
    if (kind == ListReader::Null) {
      // An empty item keeps the value the caller's variable had.
      t.skip();
      continue;
    }
    // Texts come first because they accept bare and quoted tokens alike; for numbers a quoted
    // token is an error even if it holds digits.
    if (k == Target::Text) {
      t.setText(tok);
    } else if (quoted) {
      return fail(ReadStatus::Error, std::string("expected ") + expected(k) + ", found a quoted text");
    } else if (k == Target::Int) {
      auto v = parseInt(tok);
      if (!v) return fail(ReadStatus::Error, std::string("expected an integer, found ") + quoteFound(tok));
      t.setInt(*v);
    } else {
      auto v = parseNumber(tok);
      if (!v) return fail(ReadStatus::Error, std::string("expected a real number, found ") + quoteFound(tok));
      t.setReal(*v);
    }
  }
  return ReadStatus::Ok;
}

// ---------------------------------------------------------------- formatted

using detail::FormatNode;
using detail::ParsedFormat;

class FormattedReader {
 public:
  FormattedReader(const ParsedFormat& f, Source& src, Targetor& t) : f_(f), src_(src), t_(t) {}

  // The first pass runs the whole format. While items remain, each further pass takes a new record
  // and starts at top-level node f_.reversion. Without a data descriptor no pass could store
  // anything, and the loop would read on to the end of the file, hence the hasData test.
  ReadStatus run() {
    if (!nextRecord()) return fail(ReadStatus::End, "end of file");
    ReadStatus s = exec(f_.nodes, 0);
    while (s == ReadStatus::Ok && !stopped_ && t_.more()) {
      if (!f_.hasData)
        return fail(ReadStatus::Error, "format " + f_.source + " has no descriptor for the items");
      if (!nextRecord())
        return fail(ReadStatus::End, std::string("end of file, expected ") + expected(t_.kind()));
      s = exec(f_.nodes, f_.reversion);
    }
    return s;
  }

 private:
  ReadStatus fail(ReadStatus s, const std::string& what) {
    lastError() = src_.failure(what);
    return s;
  }

  bool nextRecord() {
    col_ = 0;
    return src_.next(rec_);
  }

  // The next w columns; a short record reads as blanks.
  std::string_view field(int w) {
    // col_ may already lie past the end of a short record, where substr would throw. With "12345",
    // col_ 3 and w 5 this returns "45" and moves col_ to 8; the next field is then empty.
    std::size_t from = std::min(col_, rec_.size());
    std::size_t n = std::min(static_cast<std::size_t>(w), rec_.size() - from);
    col_ += static_cast<std::size_t>(w);
    return std::string_view(rec_).substr(from, n);
  }

  // Blanks between digits vanish too, so "1 2" reads as 12.
  static std::string squeeze(std::string_view f) {
    std::string s;
    for (char c : f) {
      if (!isBlank(c)) s.push_back(c);
    }
    return s;
  }

  // Converts one field into the current item; the caller has checked more(). The descriptor must
  // suit the item, as no integer is read through a real field or the reverse.
  ReadStatus data(const FormatNode& n) {
    Target::Kind k = t_.kind();
    if (n.type == FormatNode::A) {
      if (k != Target::Text)
        return fail(ReadStatus::Error, std::string("an A field read into ") + expected(k));
      std::size_t len = t_.textLength();
      int w = n.w < 0 ? static_cast<int>(len) : n.w;
      std::string f(field(w));
      // A short record gives fewer than w characters. Filling up to w first makes the cut below
      // count from the field's true right edge: A5 over "abcde" into a text of length 3 leaves
      // "cde".
      f.resize(static_cast<std::size_t>(w), ' ');
      // A field wider than the text keeps its rightmost characters.
      if (static_cast<std::size_t>(w) > len) f.erase(0, static_cast<std::size_t>(w) - len);
      t_.setText(f);
      return ReadStatus::Ok;
    }
    std::string_view raw = field(n.w < 0 ? 0 : n.w);
    // The conversions use s; raw is kept so that a message shows the field with its blanks.
    std::string s = squeeze(raw);
    if (k == Target::Text) return fail(ReadStatus::Error, "a numeric field read into a text");
    if (n.type == FormatNode::I && k != Target::Int)
      return fail(ReadStatus::Error, "an I field read into a real");
    if (k == Target::Int && n.type != FormatNode::I)
      return fail(ReadStatus::Error, "a real field read into an integer");
    if (k == Target::Int) {
      auto v = s.empty() ? std::optional<int>(0) : parseInt(s);
      if (!v) return fail(ReadStatus::Error, "expected an integer, found " + quoteFound(raw));
      t_.setInt(*v);
      return ReadStatus::Ok;
    }
    if (s.empty()) {
      t_.setReal(0.0);
      return ReadStatus::Ok;
    }
    if (s.find('.') == std::string::npos) {
      // No point in the field: the last d digits of the mantissa are decimals.
      std::size_t m = 0;
      if (s[0] == '+' || s[0] == '-') ++m;
      while (m < s.size() && s[m] >= '0' && s[m] <= '9') ++m;
      std::string mant = s.substr(0, m), rest = s.substr(m);
      int exp = 0;
      if (!rest.empty()) {
        // An exponent may start with its sign alone, as in "123+4", or with a letter, which p
        // skips and the test below checks.
        std::size_t p = (rest[0] == '+' || rest[0] == '-') ? 0 : 1;
        auto e = parseInt(rest.substr(p));
        if (!e || (p == 1 && std::string("EeDdQq").find(rest[0]) == std::string::npos)) {
          return fail(ReadStatus::Error, "expected a real number, found " + quoteFound(raw));
        }
        exp = *e;
      }
      // With d = 2, "12345" becomes "12345e-2", that is 123.45, and "123E4" becomes "123e2".
      s = mant + "e" + std::to_string(exp - n.d);
    }
    auto v = parseNumber(s);
    if (!v) return fail(ReadStatus::Error, "expected a real number, found " + quoteFound(raw));
    t_.setReal(*v);
    return ReadStatus::Ok;
  }

  // Runs the nodes from index `from` on, each n.repeat times, calling itself for groups. Running
  // out of items is no failure: it returns Ok with stopped_ set.
  ReadStatus exec(const std::vector<FormatNode>& nodes, std::size_t from) {
    for (std::size_t idx = from; idx < nodes.size(); ++idx) {
      const FormatNode& n = nodes[idx];
      for (int r = 0; r < n.repeat; ++r) {
        switch (n.type) {
          case FormatNode::X:
            col_ += static_cast<std::size_t>(n.w);
            break;
          case FormatNode::Literal:
            // The columns under a literal are passed over, not compared with its text.
            col_ += n.text.size();
            break;
          case FormatNode::Slash:
            // This runs even when no items are left, so a slash after the last item asks for one
            // more record and reports End if there is none.
            if (!nextRecord()) return fail(ReadStatus::End, "end of file");
            break;
          case FormatNode::Colon:
            if (!t_.more()) {
              stopped_ = true;
              return ReadStatus::Ok;
            }
            break;
          case FormatNode::Group: {
            ReadStatus s = exec(n.children, 0);
            // stopped_ comes with Ok, so it is tested apart from the status; otherwise the
            // enclosing levels would carry on with their next nodes.
            if (s != ReadStatus::Ok || stopped_) return s;
            break;
          }
          default: {
            if (!t_.more()) {
              stopped_ = true;
              return ReadStatus::Ok;
            }
            ReadStatus s = data(n);
            if (s != ReadStatus::Ok) return s;
          }
        }
      }
    }
    return ReadStatus::Ok;
  }

  const ParsedFormat& f_;
  Source& src_;
  Targetor& t_;
  std::string rec_;
  std::size_t col_ = 0;
  bool stopped_ = false;
};

}  // namespace

ReadStatus readListStatus(int unit, Targets targets) {
  Source src(unit);
  return listRead(src, targets.begin(), targets.end());
}

void readList(int unit, Targets targets) {
  if (readListStatus(unit, targets) != ReadStatus::Ok) stop(2, lastError());
}

ReadStatus readListFrom(std::string_view text, Targets targets) {
  Source src(text);
  return listRead(src, targets.begin(), targets.end());
}

ReadStatus readFormattedStatus(int unit, std::string_view fmt, Targets targets) {
  const ParsedFormat& f = detail::parsedFormat(fmt);
  Source src(unit);
  // The reader holds references to f, src and t, so all three must live until run() returns.
  Targetor t(targets.begin(), targets.end());
  return FormattedReader(f, src, t).run();
}

void readFormatted(int unit, std::string_view fmt, Targets targets) {
  if (readFormattedStatus(unit, fmt, targets) != ReadStatus::Ok) stop(2, lastError());
}

const std::string& errorText() { return lastError(); }

}  // namespace zelk::rt
