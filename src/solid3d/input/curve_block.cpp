// Output-curve block: the history curves of the run, each an X quantity
// against a Y quantity.
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/input3d.h"

namespace zelk {

namespace {

// Reads the curve block from channel 1 into three tables. INPCUV3D checks the header, sizes the
// tables, then reads a title and two axes for each curve. integersOf tells how many integers
// follow an axis word, and forcePosition turns a FORCE axis into a place in the element's force
// vector, so the element records must be stored before this runs. MICRO curves go to a table of
// their own and use up no row of the ordinary ones. A wrong header, word or element ends the run
// through curveEnd.
[[noreturn]] void curveEnd(const std::string& text, double v1, double v2, const std::string& why = {}) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  if (why.empty()) RUNEND_V3D(v1, v2, ctl->STOP_TEXT);
  endRunWithErrorBlock(v1, v2, ctl->STOP_TEXT, text + ": " + why);
}

// Zero is a valid answer, a quantity with no integers after its word; -1 means the word is
// unknown, so the caller must test for it before reading.
int integersOf(const std::string& key) {
  if (key == "IINCS") return 0;
  if (key == "DISPL" || key == "FORCE") return 3;
  if (key == "RCTOT" || key == "TEMPE") return 1;
  if (key == "TREAC") return 2;
  if (key == "FLUXX" || key == "EHIST") return 5;
  if (key == "STRAI" || key == "STRAP" || key == "STRES") return 6;
  return -1;
}

// Element, node, DOF of a FORCE axis become element, node, position in the
// element's force vector.
void forcePosition(int row, int col) {
  const int e = mdl.KDATS(row, col), n = mdl.KDATS(row, col + 1);
  if (e < 1 || e > ctl->NELEM) curveEnd("** EL PUNTO NO PERTENECE AL ELEMENTO **", e, n);
  BASE5O_V3D(e);
  for (int p = 1; p <= ctl->NNODE; ++p) {
    if (elm->LNODS(p) == n) {
      // With three DOFs per node, DOF 2 of the element's fifth node becomes (5 - 1) * 3 + 2 = 14.
      mdl.KDATS(row, col + 2) = (p - 1) * ctl->NDOFN + mdl.KDATS(row, col + 2);
      return;
    }
  }
  curveEnd("** EL PUNTO NO PERTENECE AL ELEMENTO **", e, n);
}

}  // namespace

void INPCUV3D() {
  std::string head;
  if (!rt::readRecord(1, head)) rt::ioError(1, "the curve block (\"CURV,\" and the curve count)");
  ctl->NMICROC = 0;
  if (rt::fpad(head, 5) != "CURV,")
    curveEnd(" >>>>  ERROR!!! No se encuentra: CURV", 0, 0, curveBlockNotFound());
  {
    const std::string field = head.size() > 5 ? head.substr(5, 5) : std::string();
    std::string digits;
    // Blanks are dropped wherever they stand, so "1 2" reads as 12, and a blank field leaves the
    // count at 0.
    for (char c : field)
      if (c != ' ') digits += c;
    int n = 0;
    if (!digits.empty()) {
      const auto v = rt::parseNumber(digits);
      if (!v || digits.find_first_of(".eEdD") != std::string::npos)
        rt::ioError(1, "the curve count (an integer in columns 6 to 10 of the \"CURV,\" line)");
      n = static_cast<int>(*v);
    }
    ctl->NCURV = n;
  }
  const int declared = ctl->NCURV;
  const int rows = declared > 0 ? declared : 0;
  mdl.CURVA.allocate(rows + 1, 3);
  mdl.CURVA.fill(std::string(64, ' '));
  mdl.KDATS.allocate(rows, 12);
  mdl.DATAMICRO.allocate(rows, 8);

  int row = 0;
  for (int ic = 1; ic <= declared; ++ic) {
    const int r = row + 1;
    std::string title;
    if (!rt::readRecord(1, title)) rt::ioError(1, "the title line of curve " + std::to_string(ic));
    mdl.CURVA(r, 1) = rt::fpad(rt::fpad(title, 16), 64);
    bool micro = false;
    for (int axis = 0; axis < 2 && !micro; ++axis) {
      std::string word(64, ' ');
      rt::readList(1, {rt::Target(word, 64)});
      mdl.CURVA(r, 2 + axis) = word;
      const std::string key = rt::fpad(word, 7).substr(2, 5);
      if (axis == 0 && key == "MICRO") {
        const int m = ++ctl->NMICROC;
        int a[3] = {0, 0, 0}, b[5] = {0, 0, 0, 0, 0};
        rt::readList(1, {std::span<int>(a)});
        std::string second(64, ' ');
        rt::readList(1, {rt::Target(second, 64)});
        rt::readList(1, {std::span<int>(b)});
        for (int k = 0; k < 3; ++k) mdl.DATAMICRO(m, k + 1) = a[k];
        for (int k = 0; k < 5; ++k) mdl.DATAMICRO(m, k + 4) = b[k];
        micro = true;
        break;
      }
      const int n = integersOf(key);
      if (n < 0) curveEnd(" >>>>  Nombre de curva incorrecto: " + key, 0, 0);
      if (n > 0) {
        int v[6] = {0, 0, 0, 0, 0, 0};
        rt::readList(1, {std::span<int>(v, static_cast<std::size_t>(n))});
        // The X axis fills columns 1 to 6 and the Y axis columns 7 to 12.
        for (int k = 0; k < n; ++k) mdl.KDATS(r, 6 * axis + k + 1) = v[k];
        if (key == "FORCE") forcePosition(r, 6 * axis + 1);
      }
    }
    // After a MICRO curve the row stays put, so the next curve overwrites the title and word just
    // stored in row r.
    if (!micro) row = r;
  }
  ctl->NCURV -= ctl->NMICROC;
}

}  // namespace zelk
