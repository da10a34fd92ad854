// GiD mesh and results of the beam program, written as text on their own
// channels: the mesh and result header of a new run and the blocks of every
// converged increment.
#include <cmath>
#include <cstdlib>
#include <string>

#include "beam/driver/driver_b3d.h"
#include "beam/driver/driver_state_b3d.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr int kMeshUnit = 44;  // GiD mesh file; no other file of a beam run uses it
constexpr int kResUnit = 4;
constexpr double kPi = 3.141592653589793;

void list(std::initializer_list<rt::Item> items) { rt::writeList(kResUnit, items); }

// Euler angles (z-x-z, radians) of the triad of point g of the element in hand.
void GEULER(int g, double EULER[3]) {
  // The triad comes from ctl->IELEM, not from an argument, so the caller's loop must keep that
  // variable on the element it has fetched.
  const Mat3 L = beamTriad(ctl->IELEM, g, 1);
  auto R = [&](int i, int j) { return L(j, i); };  // row i: local axis i
  const double r33 = R(3, 3);
  // Rounding can push r33 slightly past 1 in size, where acos has no value; those cases are set to
  // 0 or 180 degrees directly.
  const double th = r33 >= 1.0 ? 0.0 : (r33 <= -1.0 ? 180.0 : std::acos(r33) * 180.0 / kPi);
  double ph = 0.0;
  // With the middle angle at 0 the first and third turn about the same axis, so the first is left
  // at 0 and the third carries the whole rotation.
  if (th != 0.0) {
    if (std::fabs(R(2, 3)) < 1.0e-12)
      ph = R(1, 3) > 0.0 ? 90.0 : -90.0;
    else
      ph = std::atan(-R(1, 3) / R(2, 3)) * 180.0 / kPi + (R(2, 3) > 0.0 ? 180.0 : 0.0);
  }
  const double sp = std::sin(ph * kPi / 180.0), cp = std::cos(ph * kPi / 180.0);
  // c and s are the cosine and sine of the third angle once the first is known. For the identity
  // triad c = 1 and s = 0, which gives 0.
  const double c = R(2, 1) * sp + R(1, 1) * cp, s = -R(1, 2) * cp - R(2, 2) * sp;
  double ps;
  if (std::fabs(c) < 1.0e-12)
    ps = s > 0.0 ? 90.0 : -90.0;
  else
    ps = std::atan(s / c) * 180.0 / kPi + (c < 0.0 ? 180.0 : 0.0);
  // The angles are worked out in degrees above and handed back in radians.
  EULER[0] = kPi * ph / 180.0;
  EULER[1] = kPi * th / 180.0;
  EULER[2] = kPi * ps / 180.0;
}

// A 26th point would put its mesh on channel 50 + 26 = 76, which is the result channel of point 1.
constexpr int kMaxSectionPoints = 25;  // channels 51..75 and 76..100

// A failed read of the section-point list names the record.
[[noreturn]] void badSectionPoints(const std::string& what, double V1, double V2) {
  stopB3D(" >>>> ERROR EN LA LISTA DE PUNTOS DE SECCION", V1, V2,
          "SECTION FILE: section-point list: " + what);
}

// Takes the next list from channel 10, so the calls must follow the order of the records. A failed
// read ends the run with the record's name in the message.
void readSectionPoints(rt::Targets items, const std::string& record) {
  if (rt::readListStatus(10, items) != rt::ReadStatus::Ok)
    badSectionPoints(record + ": " + rt::errorText(), 0.0, 0.0);
}

// The data file's name less its extension (".dts"); a name may hold blanks.
std::string sectionPointBase() {
  const std::string f(rt::rtrim(ctl->FILES[files::DTS]));
  // Exactly four characters are cut, whatever they are: "beam.dts" gives "beam". A name of four
  // characters or fewer gives an empty base.
  return f.size() > 4 ? f.substr(0, f.size() - 4) : std::string();
}

std::string digits(int v) { return std::to_string(v); }

// The section-point list, its echo in the section report, the mesh file and
// the result header of every listed point.
void sectionPointFiles() {
  ControlVars& c = *ctl;
  // Cleared before the early returns, so a run without a list does not keep the points of an
  // earlier one.
  spb3.reset();
  if (cb3->IPOSEC == 0) return;
  std::string title(50, ' ');
  readSectionPoints({rt::Target(title, 50)}, "the title record");
  rt::write(11, "(/,80('-'),/,10X,'POST PROCESO SECCIONES : ',2X,A50,/)", {title});
  int n = 0;
  if (rt::readFormattedStatus(10, "(I5)", {n}) != rt::ReadStatus::Ok)
    badSectionPoints("the count record: " + rt::errorText(), 0.0, 0.0);
  // A count of zero or less leaves NSECP unset by this routine and opens no files; the title has
  // been echoed by then.
  if (n <= 0) return;
  if (n > kMaxSectionPoints)
    badSectionPoints(std::to_string(n) + " points listed, at most " + std::to_string(kMaxSectionPoints), n,
                     kMaxSectionPoints);
  spb3.NSECP = n;
  // One entry more than the count, so that the point number indexes the arrays directly and entry
  // 0 stays unused.
  spb3.SECELE.assign(n + 1, 0);
  spb3.SECGAU.assign(n + 1, 0);
  spb3.SECMAT.assign(n + 1, 0);
  spb3.VARINT.assign(n + 1, {});
  spb3.VARTEN.assign(n + 1, {});
  const std::string base = sectionPointBase();
  for (int i = 1; i <= n; ++i) {
    const std::string rec = "point " + std::to_string(i);
    int K = 0;
    readSectionPoints({K}, rec + ", its number");
    // Files and results go by the place in the list, so the list numbers
    // its points in order.
    if (K != i) badSectionPoints(rec + " is numbered " + std::to_string(K), K, i);
    int e = 0, g = 0, m = 0;
    readSectionPoints({e, g, m}, rec + ", element, axis point and component");
    // Checked before BASE5O_B3D and the record fetches use the numbers, so that the message can
    // name the list record at fault.
    if (e < 1 || e > c.NELEM)
      badSectionPoints(rec + ": element " + std::to_string(e) + " outside 1.." + std::to_string(c.NELEM), e,
                       c.NELEM);
    if (g < 1 || g > b3d::kAxisPoints || m < 0 || m > c.NMATS)
      badSectionPoints(rec + ": axis point " + std::to_string(g) + " (1..3) or component " +
                           std::to_string(m) + " (0.." + std::to_string(c.NMATS) + ") outside the tables",
                       g, m);
    spb3.SECELE[K] = e;
    spb3.SECGAU[K] = g;
    spb3.SECMAT[K] = m;
    // The span covers the whole flag row, so the list read fills it in place; its entries are
    // tested one by one in sectionPointResults.
    readSectionPoints({std::span<int>(spb3.VARINT[K])}, rec + ", twelve internal-variable flags");
    readSectionPoints({std::span<int>(spb3.VARTEN[K])}, rec + ", six tensor flags");
    rt::write(11,
              "(10X,'SECCION :',I5,/,10X,9('-'),/,10X,'ELEMETO........................:',I5,/,10X,"
              "'PTO GAUS.......................:',I5,/,10X,'MATERIAL.......................:',I5,/)",
              {i, e, g, m});
    std::vector<rt::Item> flags;
    for (int v : spb3.VARINT[K]) flags.emplace_back(v);
    rt::write(11, "(10X,'CODIGO PARA VARIABLES INTERNAS..:',10X,12I2,/)", flags);
    flags.clear();
    for (int v : spb3.VARTEN[K]) flags.emplace_back(v);
    rt::write(11, "(10X,'CODIGO PARA TENSIONES...........:',10X,6I2,/,/)", flags);
    // Element 12, axis point 2 and component 1 of base "beam" give beam_E12_G2_M1.post, to which
    // .msh and .res are added.
    const std::string name = base + "_E" + digits(e) + "_G" + digits(g) + "_M" + digits(m) + ".post";
    // Point 3 has its mesh on channel 53 and its results on 78. sectionPointResults works out the
    // same 75 + i, so the two must change together.
    const int mesh = 50 + i, res = 75 + i;
    rt::open(mesh, resultFileDraft(name + ".msh"), {rt::Status::Replace});
    rt::writeList(mesh, {"MESH ", base, " dimension ", 2, " Elemtype ", "Quadrilateral ", "Nnode ", 4});
    rt::writeList(mesh, {"Coordinates"});
    // The fetch is needed for MATNO(1), the section of the element, which selects the vertices and
    // patches written below.
    BASE5O_B3D(e);
    const int s = wb3->MATNO(1);
    for (int v = 1; v <= mb3.NVERT(s); ++v)
      rt::write(mesh, "(10X,I5,10X,F12.6,10X,F12.6,I2)", {v, mb3.CDVER(s, v, 1), mb3.CDVER(s, v, 2), 0});
    rt::writeList(mesh, {"End Coordinates"});
    rt::writeList(mesh, {"Elements"});
    // Each patch is a four-node element numbered by its place in the section, with its material
    // number NTPMAT as the last column.
    for (int q = 1; q <= mb3.NTRAP(s); ++q)
      rt::write(mesh, "(5(9X,I5),5X,I5)",
                {q, mb3.LVERT(s, q, 1), mb3.LVERT(s, q, 2), mb3.LVERT(s, q, 3), mb3.LVERT(s, q, 4),
                 mb3.NTPMAT(s, q)});
    rt::writeList(mesh, {"End elements"});
    // The header is written once and the channel is left open, as sectionPointResults adds its
    // blocks to it at later steps.
    rt::open(res, resultFileDraft(name + ".res"), {rt::Status::Replace});
    rt::writeList(res, {"GiD Post Results File 1.0"});
    rt::writeList(res, {"GaussPoints ", "\"CUAD\" ", "Elemtype ", "Quadrilateral"});
    rt::writeList(res, {"Number of Gauss Points: ", 1});
    rt::writeList(res, {"Natural Coordinates: Internal"});
    rt::writeList(res, {"End GaussPoints"});
  }
}

// The results of every listed point at step value G: tensor results 1 to 4
// and internal variables 1 to 12 as flagged, each the mean at every vertex
// of the values of the patches around it.
void sectionPointResults(double G) {
  static const char* const tensors[4] = {"STRES", "STRAI", "STRAN", "VSTRA"};
  static const char* const INTE[12] = {"CAPAP", "ANGFI", "ANGSI", "PREYS", "HARDS", "DEGMA",
                                       "GAMMA", "TAUMA", "KAPAD", "RRESI", "ST   ", "RESFA"};
  if (cb3->IPOSEC == 0 || spb3.NSECP <= 0) return;
  for (int i = 1; i <= spb3.NSECP; ++i) {
    const int unit = 75 + i, e = spb3.SECELE[i], g = spb3.SECGAU[i], m = spb3.SECMAT[i];
    // Fetched again at each call, because the element in hand is whatever the code before left
    // there.
    BASE5O_B3D(e);
    const int s = wb3->MATNO(1), n = mb3.NVERT(s);
    std::vector<std::array<double, 3>> VALNODE(n + 1);
    std::vector<int> NUMVEC(n + 1);
    // words: the record words (1-based) summed into the columns.
    auto block = [&](const std::string& name, bool vector, auto fetch, std::array<int, 3> words) {
      std::fill(VALNODE.begin(), VALNODE.end(), std::array<double, 3>{});
      std::fill(NUMVEC.begin(), NUMVEC.end(), 0);
      const std::string quoted = "\"" + name + "\"";
      const int cols = vector ? 3 : 1;
      rt::write(unit,
                vector ? "(1X,'Result',1X,A7,1X,'\"SECTION\"',1X,F10.5,1X,'Vector',1X,'OnNodes')"
                       : "(1X,'Result',1X,A7,1X,'\"SECTION\"',1X,F10.5,1X,'Scalar',1X,'OnNodes')",
                {quoted, G});
      if (vector)
        rt::write(unit, "('ComponentNames',1X,A10,1X,A10,1X,A10)",
                  {"\"" + name + "-XX\"", "\"" + name + "-XY\"", "\"" + name + "-XZ\""});
      else
        rt::write(unit, "('ComponentNames',1X,A10)", {quoted});
      rt::writeList(unit, {"Values"});
      for (int q = 1; q <= mb3.NTRAP(s); ++q) {
        const double* r = fetch(q);
        for (int k = 1; k <= 4; ++k) {
          const int v = mb3.LVERT(s, q, k);
          // The words count from 1 and the pointer from 0, hence the -1. A vertex shared by two
          // patches with values 10 and 20 sums to 30 with a count of 2, and so shows 15.
          for (int j = 0; j < cols; ++j) VALNODE[v][j] += r[words[j] - 1];
          ++NUMVEC[v];
        }
      }
      for (int v = 1; v <= n; ++v) {
        // A vertex no patch uses has no value to show.
        if (NUMVEC[v] == 0) continue;
        for (int j = 0; j < cols; ++j) VALNODE[v][j] /= static_cast<double>(NUMVEC[v]);
        // Exponent form: a stress of any size keeps its digits.
        if (vector)
          rt::write(unit, "(I5,3(1X,E16.8E3))", {v, VALNODE[v][0], VALNODE[v][1], VALNODE[v][2]});
        else
          rt::write(unit, "(I5,1X,E16.8E3)", {v, VALNODE[v][0]});
      }
      rt::writeList(unit, {"End Values"});
    };
    auto tensor = [&](int q) {
      // The record lands in the shared VB3, and the pointer returned refers to it. The next fetch
      // overwrites it, so block adds up one patch before it asks for the next.
      BASE3_B3D(e, g, q, m, 1, 2);
      return static_cast<const double*>(wb3->VB3.data());
    };
    auto material = [&](int q) {
      BASE2_B3D(e, g, q, m, 1, 2);
      return static_cast<const double*>(wb3->VB2.data());
    };
    for (int I = 1; I <= 4; ++I)
      if (spb3.VARTEN[i][I - 1] != 0) {
        // Each tensor takes six words. The second starts after word 6, so its columns XX, XY and
        // XZ come from words 7, 10 and 11.
        const int o = 6 * (I - 1);
        block(tensors[I - 1], true, tensor, {o + 1, o + 4, o + 5});
      }
    // The word number repeats to fill the three places block expects; a scalar block reads just
    // the first.
    for (int d = 1; d <= 12; ++d)
      if (spb3.VARINT[i][d - 1] != 0) block(INTE[d - 1], false, material, {d, d, d});
  }
}

}  // namespace

// Writes the mesh and the head of the result file, both from the element table, and leaves their
// channels open. POSPRO_B3D appends to the result channel, so this must have run before it.
void GEOPOST() {
  ControlVars& c = *ctl;
  rt::open(kMeshUnit, resultFileDraft(std::string(rt::rtrim(c.FILES[files::GID_MESH]))),
           {rt::Status::Replace});
  rt::open(kResUnit, resultFileDraft(std::string(rt::rtrim(c.FILES[files::GID_RESULTS]))),
           {rt::Status::Replace});
  // This first mesh carries the coordinates of all nodes and an empty element list. The two meshes
  // that follow leave their own coordinate blocks empty and refer to these nodes by number.
  rt::write(kMeshUnit,
            "('MESH',1X,'TRESNODOS',1X,'dimension',1X,I12,1X,'Elemtype',1X,'Linear',1X,'Nnode',1X,I12)",
            {3, 3});
  rt::writeList(kMeshUnit, {"Coordinates"});
  // Exponent form, each value after a blank: a model in millimetres keeps
  // its coordinates whole, on either side of the origin.
  for (int j = 1; j <= c.NPOIN; ++j)
    rt::write(kMeshUnit, "(I9,3(1X,E16.8E3))", {j, mdl.COORD(j, 1), mdl.COORD(j, 2), mdl.COORD(j, 3)});
  for (const char* t : {"End Coordinates", "Elements", "End elements"}) rt::writeList(kMeshUnit, {t});
  // A GiD mesh has one node count, so two-node and three-node elements go into separate meshes,
  // each found by a sweep over all elements.
  for (int N : {2, 3}) {
    rt::writeList(kMeshUnit, {"MESH ", " dimension ", 3, " Elemtype ", "Linear", " Nnode ", N});
    for (const char* t : {"Coordinates", "End Coordinates", "Elements"}) rt::writeList(kMeshUnit, {t});
    for (c.IELEM = 1; c.IELEM <= c.NELEM; ++c.IELEM) {
      BASE5O_B3D(c.IELEM);
      if (c.NNODE != N) continue;
      // BASE5O_B3D leaves the renumbered nodes in LNODS. LPNINV turns them back into the numbers
      // the coordinates were written under, and the sign is dropped first because it cannot index
      // the map.
      auto node = [](int k) { return mdl.LPNINV(std::abs(elm->LNODS(k))); };
      if (N == 2)
        rt::write(kMeshUnit, "(4I9)", {c.IELEM, node(1), node(2), wb3->MATNO(1)});
      else
        rt::write(kMeshUnit, "(5I9)", {c.IELEM, node(1), node(3), node(2), wb3->MATNO(1)});
    }
    rt::writeList(kMeshUnit, {"End elements"});
  }
  list({"GiD Post Results File 1.0"});
  rt::writeRecord(kResUnit, "");
  const char* sets[3] = {"\"GAUSS1SN\" ", "\"GAUSS2SN\" ", "\"GAUSS11CN\" "};
  // One and two points serve the element results, and eleven points serve the displacements
  // sampled along the axis in POSPRO_B3D.
  const int counts[3] = {1, 2, 11};
  for (int s = 0; s < 3; ++s) {
    list({"GaussPoints ", sets[s], "Elemtype ", "Linear"});
    list({s < 2 ? "Nodes not Included" : "Nodes Included"});
    list({"Number of Gauss Points: ", counts[s]});
    list({"Natural Coordinates: Internal"});
    list({"End GaussPoints"});
    rt::writeRecord(kResUnit, "");
  }
  for (int K : {2, 1}) {
    rt::write(kResUnit,
              K == 2 ? "('Result',1X,'\"Local Axes "
                       "Beam2G\"',1X,'\"GENERAL\"',1X,I1,1X,'LocalAxes',1X,'OnGaussPoints',1X,"
                       "'\"GAUSS2SN\"')"
                     : "('Result',1X,'\"Local Axes "
                       "Beam1G\"',1X,'\"GENERAL\"',1X,I1,1X,'LocalAxes',1X,'OnGaussPoints',1X,"
                       "'\"GAUSS1SN\"')",
              {1});
    list({"ComponentNames ", "\"Local Axes 1\" ", "\"Local Axes 2\" ", "\"Local Axes 3\" "});
    list({"Values"});
    // The loop runs on the shared IELEM itself because GEULER takes its element from there; a
    // local counter would give every element the same triad.
    for (c.IELEM = 1; c.IELEM <= c.NELEM; ++c.IELEM) {
      BASE5O_B3D(c.IELEM);
      if (c.NGAUS != K) continue;
      for (int g = 1; g <= K; ++g) {
        double e[3];
        GEULER(g, e);
        // The element number stands on the line of its first point alone; the lines of further
        // points are indented past that column.
        if (g == 1)
          rt::write(kResUnit, "(I9,1X,3(1X,F12.8))", {c.IELEM, e[0], e[1], e[2]});
        else
          rt::write(kResUnit, "(6X,3(1X,F12.8))", {e[0], e[1], e[2]});
      }
    }
    list({"End Values"});
    rt::writeRecord(kResUnit, "");
  }
  // When IPOSEC is set this reads records from channel 10, so the input must stand at the
  // section-point list when GEOPOST is called.
  sectionPointFiles();
}

void POSPRO_B3D(int) {
  ControlVars& c = *ctl;
  const bool flagged = mdl.FLEC.allocated() && c.IINCS >= 1 && c.IINCS <= mdl.FLEC.extent(1);
  // An increment is skipped when its FLEC row holds 0 in column 3 and either the output filter is
  // on or IDINA is 1. Without a table, or with an increment outside it, the step is written.
  if (flagged && mdl.FLEC(c.IINCS, 3) == 0.0 && (cb3->DYN11 != 0.0 || c.IDINA == 1)) return;
  // Static steps number on through the load cases, so that a later case
  // does not overwrite an earlier one's in GiD; dynamic ones are times.
  const double G = c.IDINA == 0 ? static_cast<double>(cb3->NINCR) : (c.IDINA == 1 ? c.TREAL : 0.0);
  // The levels add up: from 2 the displacements, from 3 the generalized stresses, from 4 the
  // strains and from 5 the plastic strains. The section-point results at the end do not depend on
  // the level.
  const int level = c.IPOSTF;
  if (level >= 2) {
    list({"Result ", "\"DISPLACEMETS\" ", "\"DISP\"", G, " Vector ", "Onnodes"});
    list({"ComponentNames ", "\"DX\" ", "\"DY\" ", "\"DZ\""});
    list({"Values"});
    for (int i = 1; i <= c.NPOIN; ++i) {
      // Nodes are listed by their input number i, and LPNTN finds their table record. The fetch
      // sets LASTEQ and NDOFNP, from which f is the first equation: 18 and 6 give 13.
      BASE6O_B3D(mdl.LPNTN(i));
      const int f = c.LASTEQ - c.NDOFNP + 1;
      rt::write(kResUnit, "(I5,1X,E12.5,1X,E12.5,1X,E12.5)",
                {i, mdl.TDISP(f, 1), mdl.TDISP(f + 1, 1), mdl.TDISP(f + 2, 1)});
    }
    list({"End Values"});
    rt::write(kResUnit,
              "('Result',1X,'\"DISPLA\"',1X,'\"DISP11\"',1X,F10.5,1X,'Vector',1X,'OnGausspoints',1X,'"
              "\"GAUSS11CN\"')",
              {G});
    list({"ComponentNames ", "\"DX\" ", "\"DY\" ", "\"DZ\""});
    list({"Values"});
    for (int ie = 1; ie <= c.NELEM; ++ie) {
      BeamElement el;
      fetchBeamElement(ie, el);
      // Starts one step before the end of the element, because the loop adds 0.2 before it
      // evaluates: the eleven points run from -1.0 to 1.0, as GAUSS11CN expects with nodes
      // included.
      double xi = -1.2;
      for (int i = 1; i <= 11; ++i) {
        xi += 0.2;
        AxisPoint p;
        // This form of SFR1D_B3D fills the local point p and takes the node count as an argument,
        // so the sampling does not go through SHAPEN in the shared element arrays.
        SFR1D_B3D(xi, el.nnode, p);
        double d[3] = {0, 0, 0};
        // el.u holds six values per node, the first three being the displacements: node 2 (k = 1)
        // starts at entry 6.
        for (int k = 0; k < el.nnode; ++k)
          for (int j = 0; j < 3; ++j) d[j] += p.SHAPEN[k] * el.u[6 * k + j];
        if (i == 1)
          rt::write(kResUnit, "(I5,1X,3E14.6)", {ie, d[0], d[1], d[2]});
        else
          rt::write(kResUnit, "(6X,3E14.6)", {d[0], d[1], d[2]});
      }
    }
    list({"End Values"});
  }
  // Describes one block: the level it appears from, its names, and the three words to print,
  // counted from off, the word before the tensor.
  struct Row {
    int level;
    const char *name, *analysis, *c1, *c2, *c3;
    int off, w1, w2, w3;
  };
  // The words follow the record's order, not the printed one: word 1 is axial, 5 and 6 are the
  // shears, 4 is torsion and 2 and 3 are bending. The strain rows use the same places.
  const Row rows[] = {
      {3, "\"FUERZAS\"", "\"GENSTRES\"", "\"NX\" ", "\"VY\" ", "\"VZ\"", b3d::kSTRSG, 1, 5, 6},
      {3, "\"FLECTOR\"", "\"GENSTRES\"", "\"M-XX\" ", "\"M-YY\" ", "\"M-ZZ\"", b3d::kSTRSG, 4, 2, 3},
      {4, "\"FUERZAS\"", "\"GENSTRAI\"", "\"E-xx\" ", "\"E-yy\" ", "\"E-zz\"", b3d::kSTRAT, 1, 5, 6},
      {4, "\"FLECTOR\"", "\"GENSTRAI\"", "\"RotXX\" ", "\"RotYY\" ", "\"RotZZ\"", b3d::kSTRAT, 4, 2, 3},
      {5, "\"FUERZAS\"", "\"GENSTRAP\"", "\"Epxx\" ", "\"Epyy\" ", "\"Epzz\"", b3d::kSTRAP, 1, 5, 6},
      {5, "\"FLECTOR\"", "\"GENSTRAP\"", "\"RotPXX\" ", "\"RotPYY\" ", "\"RotPZZ\"", b3d::kSTRAP, 4, 2, 3},
  };
  const char* setName[2] = {"\"GAUSS1SN\"", "\"GAUSS2SN\""};
  // A set that holds no element gets no blocks: its empty block would be a
  // second copy of the result at this step, which GiD keeps in its place.
  bool used[2] = {false, false};
  // This sweep uses the same type and point-count conditions as the value loop below. If they
  // differed, a block could come out empty or elements could be left out.
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    if ((c.NGAUS == 1 || c.NGAUS == 2) && (c.NTYPE == 1 || c.NTYPE == 2 || c.NTYPE == 30))
      used[c.NGAUS - 1] = true;
  }
  // Level 3 gives two blocks for each set in use, and levels 4 and 5 add two more each; a level
  // above 5 adds nothing further.
  for (int lv = 3; lv <= 5 && lv <= level; ++lv)
    for (int K = 1; K <= 2; ++K)
      for (const Row& r : rows) {
        if (r.level != lv || !used[K - 1]) continue;
        rt::write(kResUnit, "(1X,'Result',1X,A,1X,A,1X,F10.5,1X,'Vector',1X,'OnGausspoints',1X,A10)",
                  {r.name, r.analysis, G, setName[K - 1]});
        list({"ComponentNames ", r.c1, r.c2, r.c3});
        list({"Values"});
        for (int ie = 1; ie <= c.NELEM; ++ie) {
          // Fetched anew for every block, since NGAUS and NTYPE in the test below are those of the
          // element last fetched.
          BASE5O_B3D(ie);
          if (c.NGAUS != K || !(c.NTYPE == 1 || c.NTYPE == 2 || c.NTYPE == 30)) continue;
          for (int g = 1; g <= K; ++g) {
            // Brings the record of axis point g into VB1, where off + w picks the word. The values
            // are copied out at once, as the next point reuses VB1.
            BASE1_B3D(ie, g, 0, 1, 2);
            const double v1 = wb3->VB1(r.off + r.w1), v2 = wb3->VB1(r.off + r.w2),
                         v3 = wb3->VB1(r.off + r.w3);
            if (g == 1)
              rt::write(kResUnit, "(I5,1X,3E14.6)", {ie, v1, v2, v3});
            else
              rt::write(kResUnit, "(6X,3E14.6)", {v1, v2, v3});
          }
        }
        list({"End Values"});
      }
  // Comes last because it fetches the listed elements and so replaces the element in hand; it uses
  // the same step value G as the blocks above.
  sectionPointResults(G);
}

}  // namespace zelk
