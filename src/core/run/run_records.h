// The five run records owned by the main program and handed to a driver,
// which copies them into the control variables.
#pragma once

#include <array>
#include <string>

#include "runtime/array.h"

namespace zelk {

// Slots of CTRL, named after the control variable each carries (slot 20 is
// the element count again, 16 to 18 the plane program's own, 23 the place of
// the real GMTOL).
namespace ctrl {
enum Slot : int {
  IPATH = 1,
  LARGE,
  ISIME,
  KLAR1,
  KLAR2,
  NPOIN,
  NELEM,
  NMATC,
  NMATS,
  NINCM,
  IMICRO,
  NSOLV,
  IRENU,
  IECHO,
  MLAYR,
  NCTRL16,
  NCTRL17,
  NCTRL18,
  ICOUP,
  ELEMS,
  NKRYLO,
  NITER,
  GMTOL,
  IGMRES4,
  NNODM,
  NFASE,
  ICYCL,
  IFREQ,
  IELMF
};
}  // namespace ctrl

// Slots of RUNCON, named after the control variable each carries (slots 9
// to 12 are read by no routine).
namespace runcon {
enum Slot : int { INCR1 = 1, ISTRT2, ISTAG1, IPASS, NOUT1, NOUT2, LURES, LUAUX, NBASE13 = 13, NBASE };
}  // namespace runcon

// Entries of HEAD.
namespace head {
enum Entry : int { PTYPE = 1, RESTART, TITLE };
}  // namespace head

// Entries of FILES: the file of each extension formed from the data-file
// path (.dts, .mec.sal, .mem, .mec.pos, .din, .arc, .sec, .mec.log,
// .mec.sec, .post.msh, .post.res, .elm) and the listing's name again, the
// base of the curve files.
namespace files {
enum Entry : int {
  DTS = 1,
  LISTING,
  MEMORY_LOG,
  POS,
  DIN,
  ARC,
  SEC,
  LOG,
  MEC_SEC,
  GID_MESH,
  GID_RESULTS,
  ELM,
  CURVE_BASE = 21
};
}  // namespace files

struct RunRecords {
  std::string CPROB1;                 // data-file path, 64 characters
  rt::Array<int> RUNCON;              // 14 run-control values, 1-based
  std::array<std::string, 4> HEAD;    // HEAD[1..3]: problem type, restart option, title (64 each)
  rt::Array<int> CTRL;                // 29 control integers, 1-based; slot 23 is GMTOL below
  double GMTOL = 0.0;                 // CTRL slot 23, the only real slot
  std::array<std::string, 22> FILES;  // FILES[1..21], 64 characters each

  RunRecords() { reset(); }
  void reset() {
    CPROB1.assign(64, ' ');
    RUNCON.allocate(14);
    for (auto& h : HEAD) h.assign(64, ' ');
    CTRL.allocate(29);
    GMTOL = 0.0;
    for (auto& f : FILES) f.assign(64, ' ');
  }
};

// Copies what every analysis program takes from the run records into the
// control variables: RUNCON 1-8 and 14, HEAD, CTRL 1-13, 15, 19, 21, 22,
// 26 and GMTOL, FILES and the data-file path.
void copyRunRecords(const RunRecords& R);

}  // namespace zelk
