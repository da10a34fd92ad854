// A beam model written as a data file and a section file in a fresh working
// directory, read through the beam entries, for the tests of the beam input
// and the section code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "support/scratch_dir.h"

namespace zelk::testb3d {

inline std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

// One material card: isotropic E, nu, density rho, volume fraction `frac`;
// `angles` the Euler angles (slots 44, 72, 73) and `ratios` the six space
// ratios (45 to 48, 70, 71); `eyy` the modulus along y when it differs.
inline std::string materialCard(int m, double E, double nu, double rho, double frac = 1.0,
                                const std::string& angles = "0 0 0",
                                const std::string& ratios = "1 1 1 1 1 1",
                                const std::string& codes = "2 2 0 1 1 1", double eyy = 0.0) {
  const double Ey = eyy != 0.0 ? eyy : E;
  std::string s = "'STEEL " + std::to_string(m) + "'\n" + std::to_string(m) + "\n" + codes + "\n";
  s += num(E) + " " + num(nu) + " 0 " + num(rho) + " 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "0 0 0 0 0 0\n";
  s += "0 0 0 " + num(frac) + " " + num(nu) + " " + num(Ey) + " " + num(nu) + " " + num(nu) + " " + num(E) +
       " " + num(nu) + " " + num(nu) + " 0 0 0\n";
  s += angles + " 0 0 0 0 0 0 " + ratios + "\n";
  s += "0 0\n0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n";
  return s;
}

// A section file. Each patch: four (Y, Z) corners counter-clockwise and its composite.
struct Patch {
  double y[4], z[4];
  int material = 1;
};
struct Section {
  std::vector<Patch> patches;
};

// Rectangle [y0, y1] x [z0, z1] cut into `ny` strips across Y and `nz` across Z.
inline Section rectangle(double y0, double y1, double z0, double z1, int ny, int nz, int material = 1) {
  Section s;
  for (int i = 0; i < ny; ++i)
    for (int k = 0; k < nz; ++k) {
      const double a = y0 + (y1 - y0) * i / ny, b = y0 + (y1 - y0) * (i + 1) / ny;
      const double c = z0 + (z1 - z0) * k / nz, d = z0 + (z1 - z0) * (k + 1) / nz;
      s.patches.push_back({{a, b, b, a}, {c, c, d, d}, material});
    }
  return s;
}

inline void add(Section& s, const Section& t) {
  s.patches.insert(s.patches.end(), t.patches.begin(), t.patches.end());
}

// Every patch gets vertices of its own (shared corners are repeated).
inline std::string sectionFile(const std::vector<Section>& sections, int iposec = 0) {
  std::size_t maxc = 0;
  for (const Section& s : sections) maxc = std::max(maxc, s.patches.size());
  std::ostringstream o;
  o << std::string(30, 'x') << "SECTIONS OF THE TEST\n";
  o << sections.size() << " " << maxc << " " << 4 * maxc << " 0 " << iposec << "\n";
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const Section& s = sections[k];
    o << k + 1 << " " << s.patches.size() << " " << 4 * s.patches.size() << "\n";
    for (std::size_t j = 0; j < s.patches.size(); ++j)
      for (int c = 0; c < 4; ++c)
        o << 4 * j + c + 1 << " " << num(s.patches[j].y[c]) << " " << num(s.patches[j].z[c]) << "\n";
    for (std::size_t j = 0; j < s.patches.size(); ++j)
      o << j + 1 << " " << 4 * j + 1 << " " << 4 * j + 2 << " " << 4 * j + 3 << " " << 4 * j + 4 << " "
        << s.patches[j].material << "\n";
  }
  return o.str();
}

struct Sizes {
  int npoin = 3, nelem = 2, nmatc = 1, nmats = 1, nsolv = 10, large = 0;
  const char* type = "RUVUV3O";
};

// Elements 1-2 and 2-3 of type 1 along X: nodes at x = 0, 1 and 3, so the
// elements are 1 and 2 long.
inline const char* kElements = "1 1 0 0.0 1 2 2 1 1 2\n2 1 0 0.0 1 2 2 1 2 3\n";
inline const char* kCoordinates = "1 0 0 0\n2 1 0 0\n3 3 0 0\n";
inline std::string model(const std::string& materials, const std::string& elements = kElements,
                         const std::string& composites = "1 1 1\n", const std::string& coords = kCoordinates,
                         const std::string& curves = "CURV,    0\n") {
  return elements + composites + coords + materials + "END_MATERIALS\n" + curves;
}

class Beam : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    rt::resetChannels();
    resetBeamState();
  }
  // The header values the driver copies, and the four channels of a beam run.
  void begin(const std::string& data, const std::string& sections, Sizes s = {}) {
    testsupport::writeFile("model.dts", data);
    testsupport::writeFile("model.sec", sections);
    ControlVars& c = *ctl;
    c.PTYPE = rt::fpad(s.type, 64);
    c.RESTART = rt::fpad("START1", 64);
    c.NPOIN = s.npoin;
    c.NELEM = s.nelem;
    c.NMATC = s.nmatc;
    c.NMATS = s.nmats;
    c.NSOLV = s.nsolv;
    c.LARGE = s.large;
    c.NNODM = rt::feq(s.type, "SUBPROG") ? 6 : 3;
    c.MDOFN = 6;
    c.MSTRE = 6;
    c.ICOUPF = 1;
    c.ISTAGE = 1;
    c.FILES[7] = rt::fpad("model.sec", 64);
    c.FILES[9] = rt::fpad("model.mec.sec", 64);
    rt::open(1, "model.dts", {rt::Status::Old});
    rt::open(2, "listing.sal", {rt::Status::Replace});
    rt::open(10, "model.sec", {rt::Status::Old});
    rt::open(11, "model.mec.sec", {rt::Status::Replace});
  }
  // The pre-processing steps that need neither local axes nor GiD files.
  void sections() {
    SECCIV3D();
    INPUB3D();
    GEOCGME();
    GEOJOUR();
    GEODIST();
    DENSITY();
  }
  // Runs `f`; the exit status of a run end (0: none), its message kept.
  template <class F>
  int run(F&& f) {
    try {
      f();
    } catch (const rt::RunStop& e) {
      message_ = e.message;
      return e.status == 0 ? -1 : e.status;
    }
    return 0;
  }
  std::string file(const std::string& name) { return dir_.read(name); }
  std::string listing() { return file("listing.sal"); }
  const std::string& message() const { return message_; }

  std::string message_;
  testsupport::ScratchDir dir_{"zelkb3d"};
};

}  // namespace zelk::testb3d
