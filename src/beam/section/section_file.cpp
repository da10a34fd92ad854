// The section pre-processing sequence, the section file with the first
// block of its report, and the side query of the load input.
#include <cmath>
#include <string>
#include <utility>

#include "beam/driver/driver_b3d.h"
#include "beam/input/input_b3d.h"
#include "beam/kinematics/local_axes.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/run/control.h"
#include "core/run/first_record.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Indexed by the step number given to GEOTIME; the empty entry 0 lets the steps count from 1.
const char* const MESAGE[10] = {"",
                                "GEOMETRICAL PROPERTIES OF SECTIONS",
                                "INPUT MESH AND MATERIALS",
                                "MECHANICAL GRAVETY CENTERS",
                                "CALCULATING STATICAL MOMENTS",
                                "CALCULATING SHEAR FACTORS",
                                "CALCULATING SHEAR CENTERS",
                                "CALCULATING LOCAL AXES",
                                "INIZIALIZATING THE POST PROCESS",
                                "CALCULATING THE DENSITY MATRIX"};

// Largest count a section file may give for sections, patches or vertices.
constexpr int kMaxSectionCount = 100000;
// Largest table 4 the section counts may ask for, in words (1 GiB).
constexpr double kMaxTable4Words = 134217728.0;

std::string num(long v) { return std::to_string(v); }

// Does not return, so the checks in SECCIV3D need no else branch: code after a check may rely on
// it having passed. The two numbers go to the stop message as the offending values.
[[noreturn]] void badSection(const std::string& why, double v1, double v2) {
  stopB3D("  >>>> ERROR EN EL ARCHIVO DE SECCIONES", v1, v2, "SECTION FILE: " + why);
}

// True when the four corners turn the same way (a zero turn allowed).
// Twice the signed area of patch j of section s (shoelace over its corners).
double patchArea(int s, int j) {
  double a = 0.0;
  for (int k = 1; k <= 4; ++k) {
    // The remainder closes the polygon: after corner 4 comes corner 1. Counter-clockwise corners
    // give a positive sum; the unit square gives 2.
    const int p = mb3.LVERT(s, j, k), q = mb3.LVERT(s, j, k % 4 + 1);
    a += mb3.CDVER(s, p, 1) * mb3.CDVER(s, q, 2) - mb3.CDVER(s, q, 1) * mb3.CDVER(s, p, 2);
  }
  return a;
}

// Compares the cross products of consecutive sides around the patch. Crossed sides or a re-entrant
// corner produce turns of both signs and fail. Corners all on one line have only zero turns and
// pass, so the area test has to come before this one.
bool convex(int s, int j) {
  double sign = 0.0;
  for (int k = 1; k <= 4; ++k) {
    const int a = mb3.LVERT(s, j, k), b = mb3.LVERT(s, j, k % 4 + 1), c = mb3.LVERT(s, j, (k + 1) % 4 + 1);
    const double ux = mb3.CDVER(s, b, 1) - mb3.CDVER(s, a, 1), uy = mb3.CDVER(s, b, 2) - mb3.CDVER(s, a, 2);
    const double vx = mb3.CDVER(s, c, 1) - mb3.CDVER(s, b, 1), vy = mb3.CDVER(s, c, 2) - mb3.CDVER(s, b, 2);
    const double t = ux * vy - uy * vx;
    if (t * sign < 0.0) return false;
    // Only a nonzero turn is remembered, so a corner in the middle of a straight side does not
    // erase the direction found so far.
    if (t != 0.0) sign = t;
  }
  return true;
}

}  // namespace

// Reports the step just finished with the processor time used, and keeps that time in TLAST.
void GEOTIME(int I) {
  double T = 0.0;
  TIMUSE(T);
  ctl->TLAST = T;
  // Splits the seconds by truncation: 3725.8 becomes 1 hour, 2 minutes and 5 seconds.
  const long H = static_cast<long>(T / 3600.0);
  const long M = static_cast<long>((T - 3600.0 * H) / 60.0);
  const long S = static_cast<long>(T - 3600.0 * H - 60.0 * M);
  rt::write(0, "('--> MESSAGE :',A34,3X,'+','C.P.U :',I6,':',I4,':',I4)",
            {rt::fpad(MESAGE[I >= 1 && I <= 9 ? I : 1], 34), H, M, S});
  rt::writeRecord(0, "");
}

void GEOSHEAR() {}

// Runs the section set-up in its fixed order, each GEOTIME(n) following the step it reports.
// SECCIV3D has to be first: it reads the counts and allocates the section arrays, among them the
// areas and centres that the property steps work with.
void GEOSECY() {
  rt::writeRecord(0, "");
  SECCIV3D();
  GEOTIME(1);
  INPUB3D();
  GEOTIME(2);
  GEOCGME();
  GEOTIME(3);
  GEOJOUR();
  GEOTIME(4);
  GEODIST();
  GEOTIME(5);
  GEOSHEAR();
  GEOTIME(6);
  LOCVERT(1);
  GEOTIME(7);
  GEOPOST();
  GEOTIME(8);
  DENSITY();
  GEOTIME(9);
  rt::writeRecord(0, "");
}

// Gives the number of nodes and integration points on an element side. NNSID is left untouched for
// combinations not listed, so the caller should give it a value beforehand.
void NODEG1_B3D(int IELEM, int& NNSID, int& NGSID) {
  // Selects the element first, because the type, node and point counts read next belong to it.
  BASE5O_B3D(IELEM);
  const int nt = ctl->NTYPE, nn = ctl->NNODE, g = cb3->NGAUA;
  cb3->NNODB = nn;
  NGSID = g;
  // The type is tested before the node count, since the same count means different sides: three
  // nodes give 3 for types 1 and 2 but 2 for the general case further down.
  if (nt == 1 || nt == 2) {
    if (nn == 2 || nn == 3) NNSID = nn;
  } else if (nt == 6) {
    NNSID = 3;
  } else if (nn == 3) {
    NNSID = 2;
    NGSID = 2;
  } else if (nn == 4) {
    NNSID = 2;
  } else if (nn == 6) {
    NNSID = 3;
    NGSID = 2;
  } else if (nn == 8 || nn == 9) {
    NNSID = 3;
    // The nine-node element counts as eight here, its ninth node being interior and on no side.
    cb3->NNODB = 8;
  }
}

// Reads the section file from channel 10 strictly in sequence: title, header, then for each
// section its own record, its vertices and its patches. Values are checked before they are used as
// an index or size, and the report goes to channel 11 as reading proceeds.
void SECCIV3D() {
  ControlB3D& b = *cb3;
  std::string title;
  if (!rt::readRecord(10, title)) badSection("the file is empty (title line expected)", 0.0, 0.0);
  // Keeps columns 31 to 80 of the title. Padding to 80 first guarantees that substr(30) starts
  // inside the string even for a short or blank title.
  b.SECTIT = rt::fpad(rt::fpad(title, 80).substr(30), 50);
  {
    FreeRead r(10, "the header record of the section file");
    b.NSECC = r.integer();
    b.MAXC = r.integer();
    b.MAXV = r.integer();
    b.NHEAD4 = r.integer();
    b.IPOSEC = r.integer();
  }
  // Has to come before the allocations, which take these counts as their sizes.
  for (int v : {b.NSECC, b.MAXC, b.MAXV})
    if (v < 0 || v > kMaxSectionCount)
      badSection("header counts NSECC " + num(b.NSECC) + ", MAXC " + num(b.MAXC) + ", MAXV " + num(b.MAXV) +
                     " must lie in 0.." + num(kMaxSectionCount),
                 v, kMaxSectionCount);
  // Computed in double because the product of the counts could overflow an int. For example, NSECC
  // 10, MAXC 99 and NMATS 9 ask for 10 * 100 * 10 * 387 = 3,870,000 words, well under the limit.
  if (double(b.NSECC) * (b.MAXC + 1.0) * (ctl->NMATS + 1.0) * 387.0 > kMaxTable4Words)
    badSection("NSECC " + num(b.NSECC) + " x MAXC " + num(b.MAXC) + " ask for a section table too large",
               b.NSECC, b.MAXC);
  rt::write(11, "(/,/,15X,'---- INFORME SECCIONES ----',/)");
  rt::writeRecord(11, rt::fmtA(b.SECTIT, 80));
  rt::write(11, "(80('-'),/,/)");
  rt::write(11, "('NUMERO DE SECCIONES DEL PROBLEMA : ......',I5,/)", {b.NSECC});
  ModelB3D& m = mb3;
  // Sized by the header maxima rather than by each section's own counts, because vertices and
  // patches are stored under the numbers the file gives them, and these may run up to MAXV and
  // MAXC with gaps.
  m.NTRAP.allocate(b.NSECC);
  m.NVERT.allocate(b.NSECC);
  m.CDVER.allocate(b.NSECC, b.MAXV, 2);
  m.LVERT.allocate(b.NSECC, b.MAXC, 4);
  m.NTPMAT.allocate(b.NSECC, b.MAXC);
  m.YCG.allocate(b.NSECC, b.MAXC);
  m.ZCG.allocate(b.NSECC, b.MAXC);
  m.CGY.allocate(b.NSECC);
  m.CGZ.allocate(b.NSECC);
  m.AREA.allocate(b.NSECC, b.MAXC);
  m.SJOUW.allocate(b.NSECC, b.MAXC, 2);
  m.BASEQ.allocate(b.NSECC, b.MAXC, 2);
  // k counts the records while s is the number read from one, so sections may appear in any order.
  for (int k = 1; k <= b.NSECC; ++k) {
    int s = 0, ntrap = 0, nvert = 0;
    {
      FreeRead r(10, "section record " + num(k));
      s = r.integer();
      ntrap = r.integer();
      nvert = r.integer();
    }
    if (s < 1 || s > b.NSECC)
      badSection("section record " + num(k) + " names section " + num(s) + ", outside 1.." + num(b.NSECC), s,
                 b.NSECC);
    if (ntrap < 0 || ntrap > b.MAXC)
      badSection("section " + num(s) + " has " + num(ntrap) + " patches, outside 0..MAXC " + num(b.MAXC),
                 ntrap, b.MAXC);
    // A section without patches has no area and no stiffness: every element
    // of it would leave the beam a mechanism.
    if (ntrap == 0)
      badSection("section " + num(s) + " (line " + num(rt::lineNumber(10)) + " of " + rt::fileName(10) +
                     ") has no patches: it has no area and no stiffness",
                 s, 0.0);
    if (nvert < 0 || nvert > b.MAXV)
      badSection("section " + num(s) + " has " + num(nvert) + " vertices, outside 0..MAXV " + num(b.MAXV),
                 nvert, b.MAXV);
    m.NTRAP(s) = ntrap;
    m.NVERT(s) = nvert;
    rt::write(11, "(/,'SECCION \xBA : ',I5,5X,'\xBA CUADRILATEROS : ',I5,5X,'\xBA VERTICES : ',I5,/,/)",
              {s, ntrap, nvert});
    rt::write(11, "(10X,'\xBA VERTICE',10X,'COORD. Y',10X,'COORD. Z',/,80('-'),/,/)");
    // A vertex given twice leaves another without coordinates.
    FirstRecord given(b.MAXV);
    for (int i = 1; i <= nvert; ++i) {
      FreeRead r(10, "vertex record " + num(i) + " of section " + num(s));
      const int v = r.integer();
      if (v < 1 || v > b.MAXV)
        badSection("section " + num(s) + ": vertex " + num(v) + " outside 1..MAXV " + num(b.MAXV), v, b.MAXV);
      // give returns 0 for a new vertex, or else the number of the record that gave it earlier,
      // which the message quotes.
      if (const int first = given.give(v, i); first != 0)
        badSection("section " + num(s) + ": vertex record " + num(i) + " gives vertex " + num(v) +
                       " again (vertex record " + num(first) + " gave it first)",
                   s, v);
      // Y is read before Z, and both only after the vertex number has proved a valid index.
      m.CDVER(s, v, 1) = r.real();
      m.CDVER(s, v, 2) = r.real();
      rt::write(11, "(10X,I5,10X,F12.6,10X,F12.6)", {v, m.CDVER(s, v, 1), m.CDVER(s, v, 2)});
    }
    rt::write(11,
              "(/,/,10X,'\xBA TRAPECIO',5X,'NODO. 1',5X,'NODO. 2',5X,'NODO. 3',5X,'NODO. 4',5X,'MATERIAL,',/,"
              "80('-'),/,/)");
    for (int i = 1; i <= ntrap; ++i) {
      FreeRead r(10, "patch record " + num(i) + " of section " + num(s));
      const int j = r.integer();
      if (j < 1 || j > b.MAXC)
        badSection("section " + num(s) + ": patch " + num(j) + " outside 1..MAXC " + num(b.MAXC), j, b.MAXC);
      cb3->JTRAP = i;
      for (int c = 1; c <= 4; ++c) {
        const int v = r.integer();
        if (v < 1 || v > b.MAXV)
          badSection("section " + num(s) + ", patch " + num(j) + ": vertex " + num(v) + " outside 1..MAXV " +
                         num(b.MAXV),
                     v, b.MAXV);
        // A number within 1..MAXV is not enough: without a record in this section the vertex has
        // no coordinates to build the patch from.
        if (given.of(v) == 0)
          badSection("section " + num(s) + ", patch " + num(j) + ": vertex " + num(v) +
                         " has no vertex record in the section",
                     s, v);
        m.LVERT(s, j, c) = v;
      }
      const int mat = r.integer();
      m.NTPMAT(s, j) = mat;
      // The upper limit has its own branch, which also writes to the channel 2 listing before
      // stopping; the lower limit below goes through badSection.
      if (mat > ctl->NMATC) {
        rt::writeList(2, {"----------> N\xBA DE MATERIAL ASIGNADO > NMATC"});
        rt::writeList(2, {""});
        rt::writeList(2, {"----------> FALLO EN RUTINA:.......SECCIV3D"});
        stopB3D(ctl->STOP_TEXT.c_str(), mat, ctl->NMATC,
                "SECTION FILE: section " + num(s) + ", patch " + num(j) + ": material " + num(mat) +
                    " above NMATC " + num(ctl->NMATC));
      }
      if (mat < 1)
        badSection("section " + num(s) + ", patch " + num(j) + ": material " + num(mat) + " below 1", mat, 1);
      // The patch's centroid divides by its area: four corners on one point
      // or on one line hold no material.
      if (patchArea(s, j) == 0.0)
        badSection("section " + num(s) + ", patch " + num(j) + ": the four corners enclose no area", s, j);
      // Comes after the corners are all stored, since the test reads them back through LVERT and
      // CDVER.
      if (!convex(s, j))
        badSection(
            "section " + num(s) + ", patch " + num(j) + ": the four corners do not form a convex patch", s,
            j);
      // Written before the reordering below, so the report shows the corners as the file lists
      // them. The exchange of corners 2 and 4 keeps corner 1 in place and turns 1, 2, 3, 4 into 1,
      // 4, 3, 2, which reverses the direction and makes the determinants in the patch integrals
      // positive.
      rt::write(11, "(9X,I5,4(9X,I5),5X,I5)",
                {j, m.LVERT(s, j, 1), m.LVERT(s, j, 2), m.LVERT(s, j, 3), m.LVERT(s, j, 4), mat});
      // The integrals take the corners counter-clockwise: a patch listed the
      // other way round is the same patch, not a negative area.
      if (patchArea(s, j) < 0.0) std::swap(m.LVERT(s, j, 2), m.LVERT(s, j, 4));
    }
  }
}

}  // namespace zelk
