// Free-format records read item by item: a record starts on a new line,
// runs over as many lines as its items need and the rest of its last line
// is skipped. Blanks, tabs and commas separate; "r*v" repeats; an empty
// field between commas and the items after a "/" leave their targets as
// they were. The stage readers of the 3D and plane programs need this
// because several records carry a count followed by that many values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// No length, modulus, load or factor of a model reaches 1e50 in any units
// (1e30 stands for "infinite"); the products of larger ones (a length cubed,
// a modulus times an inertia) leave the double range mid-run. Reals read
// from a data file are refused beyond it.
inline constexpr double kLargestDataValue = 1e50;
// A fraction of a composite (a layer's share, a material's share of a
// layer) scales a stiffness that is solved for: below 1e-50 the solution
// leaves the double range as a value beyond 1e50 would.
inline constexpr double kSmallestFraction = 1.0 / kLargestDataValue;

// A real read by the list reader held to the same range: beyond it the run
// stops naming the file, the line of `unit` and `what` (the material and
// the slot).
void checkDataValue(int unit, double v, const std::string& what);
// A count or a number read as a real that must be a whole number of int
// range: beyond it, or with a fraction, the run stops as a read error of
// `unit` ("an integer was expected, found 1e+300 as the <what>").
int wholeDataValue(int unit, double v, const std::string& what);

class FreeRead {
 public:
  // `what` names the record in messages, with the stage when there is one.
  FreeRead(int unit, std::string what);
  // The same, named `what` and a number ("element card", 17): the name is
  // put together only for a message, not for every card of a large mesh.
  FreeRead(int unit, const char* what, long number);
  ~FreeRead();
  FreeRead(const FreeRead&) = delete;
  FreeRead& operator=(const FreeRead&) = delete;
  // Each returns false only at the end of the file; a value that does not
  // convert stops the run naming the file, the line and the record.
  bool integer(int& v);
  bool real(double& v);
  // As above, but the end of the file stops the run too.
  int integer();
  double real();
  void need(int& v) { v = integer(); }
  void need(double& v) { v = real(); }
  // A restraint or release code: at most `digits` decimal digits, each 0
  // or 1, the first for DOF 1 (leading zeros may be left out). Any other
  // token stops the run naming `whose` (the node) and the code as written.
  void code(int& v, int digits, std::string_view whose);

  // A token of the line: offset and length (length 0: a null value), and
  // whether it holds a "*" past its first character (a repeat, perhaps).
  struct Token {
    std::uint32_t from, size;
    bool star;
  };
  // The line and its tokens, storage kept from one record to the next.
  struct Scratch {
    std::string line;
    std::vector<Token> toks;
  };

 private:
  // false at end of file; tok "" = null value. The token lies in the line
  // and stays valid until the next line is read.
  bool next(std::string_view& tok);
  [[noreturn]] void fail(const std::string& why);
  int unit_;
  std::string what_;
  const char* whatName_ = nullptr;
  long whatNumber_ = 0;
  Scratch* s_;
  std::size_t pos_ = 0;
  std::string_view repeatTok_;
  long repeatLeft_ = 0;
  bool slash_ = false;
};

// "node N" for messages, of a node number read as a real.
std::string nodeText(double node);

// " of stage N" for messages.
std::string stageText();

}  // namespace zelk
