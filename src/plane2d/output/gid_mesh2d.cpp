// GiD mesh file of the plane program and the head of its result file: the
// element-kind and Gauss-rule combinations met while the model is read, the
// mesh blocks they refer to, and the Gauss-point sets.
#include <cstdlib>
#include <string>

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Writes the GiD mesh and the head of the result file, declaring only the Gauss-point sets the
// model uses. As elements are read, GEOMESH(1) marks their family, node class and rule class in
// INGRAF; GEOPOST_V2D later opens both files, writes the mesh and calls GEOMESH(2), which turns
// the marks into sets, so marking must be done by then. For a restart, planeGidResumePoint reports
// the length of the result file and REOPENPOST_V2D cuts it back to that length.
struct GaussSetRow {
  int family, nodeClass, ruleClass;
  const char* set;
  const char* type;
  const char* mesh;
  int points;
};

// The 22 combinations in writing order; the first 18 are the plane ones.
constexpr GaussSetRow kSets[22] = {
    {2, 2, 1, "\"G1T3\"", "Triangle", "\"TRI3\"", 1},
    {2, 2, 3, "\"G3T3\"", "Triangle", "\"TRI3\"", 3},
    {2, 2, 5, "\"G6T3\"", "Triangle", "\"TRI3\"", 6},
    {2, 4, 1, "\"G1T6\"", "Triangle", "\"TRI6\"", 1},
    {2, 4, 3, "\"G3T6\"", "Triangle", "\"TRI6\"", 3},
    {2, 4, 5, "\"G6T6\"", "Triangle", "\"TRI6\"", 6},
    {3, 3, 1, "\"G1C4\"", "Quadrilateral", "\"CUA4\"", 1},
    {3, 3, 4, "\"G4C4\"", "Quadrilateral", "\"CUA4\"", 4},
    {3, 3, 6, "\"G8C4\"", "Quadrilateral", "\"CUA4\"", 8},
    {3, 3, 7, "\"G9C4\"", "Quadrilateral", "\"CUA4\"", 9},
    {3, 5, 1, "\"G1C8\"", "Quadrilateral", "\"CUA8\"", 1},
    {3, 5, 4, "\"G4C8\"", "Quadrilateral", "\"CUA8\"", 4},
    {3, 5, 6, "\"G8C8\"", "Quadrilateral", "\"CUA8\"", 8},
    {3, 5, 7, "\"G9C8\"", "Quadrilateral", "\"CUA8\"", 9},
    {3, 6, 1, "\"G1C9\"", "Quadrilateral", "\"CUA9\"", 1},
    {3, 6, 4, "\"G4C9\"", "Quadrilateral", "\"CUA9\"", 4},
    {3, 6, 6, "\"G8C9\"", "Quadrilateral", "\"CUA9\"", 8},
    {3, 6, 7, "\"G9C9\"", "Quadrilateral", "\"CUA9\"", 9},
    {1, 1, 1, "\"G1B2\"", "Linear", "\"VIG2\"", 1},
    {1, 1, 2, "\"G2B2\"", "Linear", "\"VIG2\"", 2},
    {1, 2, 1, "\"G1B3\"", "Linear", "\"VIG3\"", 1},
    {1, 2, 2, "\"G2B3\"", "Linear", "\"VIG3\"", 2},
};

// Each entry of order is a position in the element's own node list, which runs round the edge. For
// TRI6 the order 1, 3, 5, 2, 4, 6 therefore writes the corners before the mid-side nodes. Only the
// first nnode entries are read.
struct MeshBlock {
  const char* name;
  const char* type;
  int nnode;
  int order[9];
};

// Corner (end) nodes first, then mid-side nodes, then the centre.
constexpr MeshBlock kBlocks[7] = {
    {"\"TRI3\"", "Triangle", 3, {1, 2, 3}},
    {"\"TRI6\"", "Triangle", 6, {1, 3, 5, 2, 4, 6}},
    {"\"CUA4\"", "Quadrilateral", 4, {1, 2, 3, 4}},
    {"\"CUA8\"", "Quadrilateral", 8, {1, 3, 5, 7, 2, 4, 6, 8}},
    {"\"CUA9\"", "Quadrilateral", 9, {1, 3, 5, 7, 2, 4, 6, 8, 9}},
    {"\"VIG2\"", "Linear", 2, {1, 2}},
    {"\"VIG3\"", "Linear", 3, {1, 3, 2}},
};

bool frameProblem() { return rt::feq(ctl->PTYPE, "VIGAS2D"); }

// (family, node class, rule class) of an element, false when none.
bool combination(int nnode, int npoints, int& f, int& n, int& r) {
  // The outputs hold a usable combination only when the result is true; a failed test may already
  // have set some of them. A frame element with 3 nodes and 2 points gives (1, 2, 2), the set
  // G2B3.
  if (frameProblem()) {
    f = 1;
    if (nnode != 2 && nnode != 3) return false;
    n = nnode - 1;
    if (npoints != 1 && npoints != 2) return false;
    r = npoints;
    return true;
  }
  // The node class is a code, not a count: 4 nodes give class 3 and 6 nodes give class 4.
  switch (nnode) {
    case 3:
      f = 2, n = 2;
      break;
    case 6:
      f = 2, n = 4;
      break;
    case 4:
      f = 3, n = 3;
      break;
    case 8:
      f = 3, n = 5;
      break;
    case 9:
      f = 3, n = 6;
      break;
    default:
      return false;
  }
  // The rule class depends on the family as well. A quadrilateral with 8 nodes and 9 points
  // becomes (3, 5, 7), which is row 14 of the table, G9C8.
  if (f == 2) {
    if (npoints == 1)
      r = 1;
    else if (npoints == 3)
      r = 3;
    else if (npoints == 6)
      r = 5;
    else
      return false;
  } else {
    if (npoints == 1)
      r = 1;
    else if (npoints == 4)
      r = 4;
    else if (npoints == 8)
      r = 6;
    else if (npoints == 9)
      r = 7;
    else
      return false;
  }
  return true;
}

}  // namespace

int gaussPointCount2D() { return ctl->NGAUX * ctl->NGAUY; }

int planeGaussSet(int NNODE, int npoints) {
  int f = 0, n = 0, r = 0;
  if (!combination(NNODE, npoints, f, n, r)) return 0;
  for (int s = 0; s < 22; ++s)
    if (kSets[s].family == f && kSets[s].nodeClass == n && kSets[s].ruleClass == r) return s + 1;
  return 0;
}

// Takes a number from 1 to 22; the 0 that planeGaussSet returns for no match must be filtered out
// by the caller.
const char* gaussSetName2D(int set) { return kSets[set - 1].set; }

void GEOMESH(int ITASK) {
  if (ITASK == 1) {
    // Element 1 starts a new table and so drops the marks of an earlier model; it has to be the
    // first one marked. The extents are the largest family, node class and rule class in kSets.
    if (ctl->IELEM == 1 || !out2d.INGRAF.allocated()) {
      out2d.INGRAF = rt::Array<int>(3, 6, 7);
      out2d.INGRAF.fill(0);
    }
    int f = 0, n = 0, r = 0;
    if (combination(ctl->NNODE, gaussPointCount2D(), f, n, r)) out2d.INGRAF(f, n, r) = 1;
  } else if (ITASK == 2) {
    rt::writeList(kRes2DUnit, {"GiD Post Results File 1.0"});
    rt::writeList(kRes2DUnit, {});
    if (!out2d.INGRAF.allocated()) return;
    for (const GaussSetRow& s : kSets) {
      // A combination is declared once, however many elements share it.
      if (out2d.INGRAF(s.family, s.nodeClass, s.ruleClass) != 1) continue;
      rt::writeRecord(kRes2DUnit, "");
      rt::writeRecord(kRes2DUnit, std::string("GaussPoints ") + rt::fpad(s.set, 6) + " Elemtype " + s.type +
                                      " " + rt::fpad(s.mesh, 6));
      rt::writeRecord(kRes2DUnit, "Number of Gauss Points: " + rt::fmtI(s.points, 1));
      rt::writeRecord(kRes2DUnit, "Natural Coordinates: Internal");
      rt::writeRecord(kRes2DUnit, "End GaussPoints");
      rt::writeRecord(kRes2DUnit, "");
    }
  }
}

void GEOPOST_V2D() {
  rt::open(kMesh2DUnit, resultFileDraft(std::string(rt::rtrim(ctl->FILES[files::GID_MESH]))),
           {rt::Status::Replace});
  rt::open(kRes2DUnit, resultFileDraft(std::string(rt::rtrim(ctl->FILES[files::GID_RESULTS]))),
           {rt::Status::Replace});
  const int u = kMesh2DUnit;
  // This first block carries the coordinates of all nodes and no elements. The blocks after it
  // leave their own coordinate lists empty and refer to these nodes.
  rt::writeRecord(u,
                  "MESH TRIA3 dimension " + rt::fmtI(2, 12) + " Elemtype Triangle Nnode " + rt::fmtI(3, 12));
  rt::writeList(u, {"Coordinates"});
  for (int n = 1; n <= ctl->NPOIN; ++n)
    rt::writeRecord(u, rt::fmtI(n, 9) + rt::fmtF(mdl.COORD(n, 1), 12, 6) + rt::fmtF(mdl.COORD(n, 2), 12, 6));
  rt::writeList(u, {"End Coordinates"});
  rt::writeList(u, {"Elements"});
  rt::writeList(u, {"End elements"});
  // Frame problems use the last two blocks, plane ones the first five. The split is needed because
  // TRI3 and VIG3 both have three nodes, and elements are sorted into blocks by node count alone.
  const int first = frameProblem() ? 5 : 0, last = frameProblem() ? 7 : 5;
  for (int b = first; b < last; ++b) {
    const MeshBlock& k = kBlocks[b];
    rt::writeList(u, {"MESH ", k.name, " dimension ", 2, " Elemtype ", k.type, " Nnode ", k.nnode});
    rt::writeList(u, {"Coordinates"});
    rt::writeList(u, {"End Coordinates"});
    rt::writeList(u, {"Elements"});
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V2D(e);
      if (ctl->NNODE != k.nnode) continue;
      std::string line = rt::fmtI(e, 9);
      for (int p = 0; p < k.nnode; ++p) {
        const int stored = std::abs(elm->LNODS(k.order[p]));
        // A node outside the model is written as 0 rather than read out of
        // the numbering table.
        const int node = stored >= 1 && stored <= ctl->NPOIN ? mdl.LPNINV(stored) : 0;
        line += rt::fmtI(node, 9);
      }
      // The element's material number closes its line.
      line += rt::fmtI(m2d.MATNO(1), 9);
      rt::writeRecord(u, line);
    }
    rt::writeList(u, {"End elements"});
  }
  rt::flush(u);
  GEOMESH(2);
}

void planeGidResumePoint(std::int32_t& mode, double& length) {
  // These values stay when the result file is not open and mean that there is no point to resume
  // from.
  mode = -1;
  length = -1.0;
  if (!rt::isOpen(kRes2DUnit)) return;
  // Flushed first, so that the file really holds all the bytes the reported length counts.
  rt::flush(kRes2DUnit);
  mode = 0;
  length = static_cast<double>(rt::tell(kRes2DUnit));
}

void REOPENPOST_V2D(int mode, double length) {
  // Text file: keep what it holds, cut back to the length saved with the
  // restart state, and go on writing after it.
  (void)mode;
  const std::string name(rt::rtrim(ctl->FILES[files::GID_RESULTS]));
  // Must be asked before the open, which creates a missing file.
  const bool fresh = !rt::exists(name);
  rt::open(kRes2DUnit, name, {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
  const std::int32_t end = rt::tell(kRes2DUnit);
  if (fresh) {
    rt::writeRecord(
        2, " *** GiD RESULT FILE NOT FOUND AT RESTART, A NEW ONE HOLDS THE RESUMED RESULTS: " + name);
    // A new file has no head yet, so the title and the Gauss-point sets are written again from the
    // marks in INGRAF.
    GEOMESH(2);
  } else if (length >= 0.0 && length < static_cast<double>(end)) {
    // Results added after the save are dropped, since the resumed run writes them again: with a
    // saved length of 5000 and an end at 8000, the last 3000 bytes go. A negative length skips the
    // cut and writing goes on at the end.
    rt::seek(kRes2DUnit, static_cast<std::int32_t>(length));
    rt::endfile(kRes2DUnit);
  } else if (length > static_cast<double>(end)) {
    rt::writeRecord(
        2, " *** GiD RESULT FILE SHORTER THAN AT THE RESTART SAVE, RESULTS ADDED AT ITS END: " + name);
  }
}

}  // namespace zelk
