// A fresh working directory and a plane model read from a data text, for
// the tests of the plane reader, databases, checks, loads and driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solvers/family/solver_state.h"
#include "support/scratch_dir.h"

namespace zelk::test2d {

using testsupport::readFile;

struct Sizes2D {
  int npoin, nelem;
  int nmatc = 1, nmats = 1, mlayr = 1;
};

// Two plane-stress quadrilaterals side by side (nodes 1-6 on a 2 x 1 grid),
// a parallel composite of materials 1 and 2 and a serial/parallel one with
// fibre-buckling data, two materials and two curves.
inline const char* kElements =
    "1 1 0 0.0 3 1 4 2 1  1 2 5 4\n"
    "2 2 0 0.25 3 1 4 2 1\n"
    "   2 3 6 5\n";
inline const char* kComposites =
    "1 P 2\n"
    "1 0.6 2 0.4\n"
    "2 SP 1\n"
    "1.0 1 0.6 2 0.4 0.007 0.001 4.0 0 0\n";
inline const char* kCoordinates = "1 0.0 0.0\n2 1.0 0.0\n3 2.0 0.0\n4 0.0 1.0\n5 1.0 1.0\n6 2.0 1.0\n";

// One material card. `codes` is record 3; c8, c11, c12 the tension curve
// type, slope and slope choice; friction the angle of column 6 in degrees.
inline std::string materialCard(int m, const std::string& codes = "2 2 0 1 1 1", double c8 = 4.0,
                                double c11 = 0.0, double friction = 30.0, double e = 2.1e5) {
  auto num = [](double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return std::string(b);
  };
  std::string s = "STEEL\n" + std::to_string(m) + "\n" + codes + "\n";
  s += num(e) + " 0.3 0.5 7.8 30. " + num(friction) + " 250. " + num(c8) + " 0 0 " + num(c11) +
       " 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "100. 0.0 0 0 0 0\n0 0 0\n";
  s += "0 " + num(e) + " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
  return s;
}

inline const char* kCurves =
    "CURV,    2\n"
    "DISPLACEMENT LONG TITLE\n"
    "X-DISPL\n"
    "5 2 1\n"
    "Y-FORCE\n"
    "2 2 6\n"
    "STEP\n"
    "X-IINCS\n"
    "Y-TREAC\n"
    "1 1\n";

inline std::string twoQuadModel() {
  return std::string(kElements) + kComposites + kCoordinates + materialCard(1) + materialCard(2) +
         "END_MATERIALS\n" + kCurves;
}

class Plane2D : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    rt::resetChannels();
    resetPlaneState();
    slv.reset();
  }
  // Sets the header values the driver would copy and connects the data file
  // and the listing.
  void begin(const std::string& text, Sizes2D s, const char* type = "MEC2D", const char* restart = "START1") {
    testsupport::writeFile("model.dts", text);
    ctl->PTYPE = rt::fpad(type, 64);
    ctl->RESTART = rt::fpad(restart, 64);
    ctl->NPOIN = s.npoin;
    ctl->NELEM = s.nelem;
    ctl->NMATC = s.nmatc;
    ctl->NMATS = s.nmats;
    ctl->MLAYR = s.mlayr;
    ctl->NFASE = 1;
    ctl->NINCM = 10;
    ctl->NSOLV = 2;
    ctl->IRENU = 1;
    ctl->MSTRE = 4;
    ctl->MDOFN = 3;
    ctl->NNODM = rt::feq(type, "VIGAS2D") ? 3 : 8;
    ctl->FILES[21] = rt::fpad("model.mec.sal", 64);
    ctl->NBASE = 5;
    rt::open(1, "model.dts", {rt::Status::Old});
    rt::open(2, "listing.sal", {rt::Status::Replace});
  }
  // Reads the model; returns the exit status of a run end (0: none) and
  // keeps its message.
  int read() {
    try {
      INPUV2D();
    } catch (const rt::RunStop& e) {
      message_ = e.message;
      return e.status == 0 ? -1 : e.status;
    }
    rt::flush(2);
    return 0;
  }
  std::string listing() {
    rt::flushAll();
    return readFile("listing.sal");
  }
  const std::string& message() const { return message_; }

  std::string message_;
  testsupport::ScratchDir dir_{"zelk2d"};
};

// Element matrices for the solver family without the element library:
// every element a set of unit springs between all its nodes, in x and in y
// (an element's loads are those of its record).
inline void useSpringElements() {
  slv.v2d.elementMatrices = [](int ie, SolverElement& e) {
    BASE5O_V2D(ie);
    const int n = ctl->NNODE;
    elm->ESTIF.fill(0.0);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        for (int d = 0; d < 2; ++d) elm->ESTIF(2 * a + d + 1, 2 * b + d + 1) += a == b ? n - 1.0 : -1.0;
    e.NNODE = n, e.NDOFN = 2, e.NTYPE = ctl->NTYPE;
    e.LNODS = elm->LNODS.data();
    e.ESTIF = elm->ESTIF.data();
    e.LDE = static_cast<int>(elm->ESTIF.extent(1));
    e.ELOAD = elm->ELOAD.data();
    e.RLOAD = elm->RLOAD.data();
    e.active = true;
  };
}

// Runs `f`; returns the exit status of a run end (0: none) and its message.
template <class F>
int runEnds(F&& f, std::string* msg = nullptr) {
  try {
    f();
  } catch (const rt::RunStop& e) {
    if (msg) *msg = e.message;
    return e.status == 0 ? -1 : e.status;
  }
  return 0;
}

}  // namespace zelk::test2d
