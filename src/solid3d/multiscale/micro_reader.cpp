// The micro cell: its data file "micro_01.dts", the slave/master table with
// the master-substituted connectivity, and the numbering of its equations.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

namespace {

// Loads the micro cell into hom and prepares its periodic constraints and equation numbers.
// READMICRO checks each value before it is used as an index, then calls NEWCONNECTIVITY for the
// slave/master table, checkCell to prove that table consistent, and GDL_HOMO to number the free
// displacements; this order matters because each step relies on the one before. CHECKMICRO_V3D
// works on the macro model instead, checking that its materials and elements can use the cell. Bad
// data ends the run with a message and two numbers.
constexpr int kUnit = 80;
constexpr const char* kFile = "micro_01.dts";
// Far above any cell a direct solver can take, low enough that the arrays
// sized from a count cannot overflow.
constexpr int kMaxCount = 10000000;

// Closes the cell file before ending the run; v1 and v2 are the numbers the message text names in
// its brackets.
[[noreturn]] void refuse(const std::string& what, double v1, double v2) {
  rt::close(kUnit);
  ctl->STOP_TEXT = rt::fpad(what, 64);
  RUNEND_V3D(v1, v2, ctl->STOP_TEXT);
}

// Heading lines are passed over by count and their text is not examined, so the file must keep its
// exact number of lines.
void skip(int n, const char* where) {
  std::string line;
  for (int i = 0; i < n; ++i)
    if (!rt::readRecord(kUnit, line)) rt::ioError(kUnit, std::string("the heading lines before ") + where);
}

// One read of integers whose count is known only after its first `head`
// values (head value `countAt` adds that many more): lines are joined until
// the read is complete.
std::vector<int> readEntry(int head, int countAt, int maxCount, const std::string& what) {
  std::string text;
  std::string line;
  int need = head;
  for (;;) {
    if (!rt::readRecord(kUnit, line)) rt::ioError(kUnit, what);
    text += ' ';
    text += line;
    // The joined text is split afresh after every line. The tokens only show whether enough values
    // have arrived; the values themselves are read by readListFrom below.
    std::vector<std::string> tok;
    std::string cur;
    for (char c : text) {
      if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
        if (!cur.empty()) tok.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) tok.push_back(cur);
    // Runs once per entry: the count is at least 1, so need then exceeds head. With head 4 and a
    // count of 8, need becomes 12 and further lines are joined until 12 values are present.
    if (static_cast<int>(tok.size()) >= head && need == head) {
      const auto k = rt::parseNumber(tok[countAt - 1]);
      // The count may be written as a real such as 8.0, but a fraction is an input error.
      if (!k || *k != std::floor(*k)) rt::ioError(kUnit, what);
      if (*k < 1 || *k > maxCount)
        refuse("NODE COUNT OF A MICRO ELEMENT OUT OF RANGE (LINE, COUNT)", rt::lineNumber(kUnit), *k);
      need = head + static_cast<int>(*k);
    }
    if (static_cast<int>(tok.size()) >= need) {
      std::vector<int> v(static_cast<std::size_t>(need));
      if (rt::readListFrom(text, {std::span<int>(v)}) != rt::ReadStatus::Ok) rt::ioError(kUnit, what);
      return v;
    }
  }
}

// No list can have more entries than the cell has nodes. This also keeps the slave total formed
// later inside the int range: at most 12 times the 10000000 node limit.
int readCount(const char* what) {
  int n = 0;
  rt::readList(kUnit, {n});
  if (n < 0 || n > hom.NPOINM1)
    refuse(std::string("COUNT OF ") + what + " OUT OF RANGE (LINE, COUNT)", rt::lineNumber(kUnit), n);
  return n;
}

// Stores one entry per column, with the master in row 1 and its slaves below, as NEWCONNECTIVITY
// expects.
void readList(rt::Array<int>& a, int rows, int count, const char* name) {
  AMEMIP2(a, rows, count, name, "lecturamicro");
  for (int k = 1; k <= count; ++k) {
    std::span<int> col(a.ptr(1, k), static_cast<std::size_t>(rows));
    rt::readList(kUnit, {col});
    for (int v : col)
      if (v < 1 || v > hom.NPOINM1)
        refuse("NODE OF A PERIODICITY LIST OUT OF RANGE (LINE, NODE)", rt::lineNumber(kUnit), v);
  }
}

// Corner k of the cell as a multiple of the edge lengths.
constexpr int kCorner[9][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The periodic constraints hold only when every slave is one node of one
// list and no corner or master; the corners must be where the boundary
// values put them.
void checkCell() {
  // The test below is written as a negation so that an extent that is not a number is refused
  // along with zero.
  const double L[3] = {hom.CELLSIZE[0], hom.CELLSIZE[1], hom.CELLSIZE[2]};
  for (int c = 0; c < 3; ++c)
    if (!(L[c] > 0.0)) refuse("THE MICRO CELL HAS NO EXTENT ALONG AXIS", c + 1, L[c]);
  std::vector<int> role(static_cast<std::size_t>(hom.NPOINM1) + 1, 0);  // 1 corner, 2 master, 3 slave
  for (int k = 1; k <= 8; ++k) {
    const int v = hom.VERTICALNODES[k];
    if (role[v] != 0) refuse("A CORNER NODE OF THE MICRO CELL IS LISTED TWICE (CORNER, NODE)", k, v);
    role[v] = 1;
    for (int c = 0; c < 3; ++c) {
      // Corner 3 has the multiples 1, 1, 0, so in a 2 x 1 x 1 cell starting at the origin it must
      // lie at (2, 1, 0). The tolerance is relative to the longest edge, here 2e-5, which also
      // covers the rounding of CELLSIZE to single precision.
      const double want = hom.CELLORIGIN[c] + kCorner[k][c] * L[c];
      if (std::fabs(hom.COORDM1(c + 1, v) - want) > 1e-5 * std::max({L[0], L[1], L[2]}))
        refuse("CORNER NODE NOT AT ITS CORNER OF THE MICRO CELL (CORNER, NODE)", k, v);
    }
  }
  // All masters are marked before any slave is examined, so a slave that is a master in another
  // list is found whatever the order of the lists. A master may appear several times, as an edge
  // master does for its three slaves.
  for (int j = 1; j <= hom.NSLAVEM1; ++j) {
    const int m = hom.AUXSNMN(2, j);
    if (role[m] == 1 || role[m] == 3) refuse("A MASTER NODE IS A CORNER OR A SLAVE (NODE, 0)", m, 0);
    role[m] = 2;
  }
  for (int j = 1; j <= hom.NSLAVEM1; ++j) {
    const int s = hom.AUXSNMN(1, j);
    if (role[s] != 0) refuse("A SLAVE NODE IS A CORNER, A MASTER OR LISTED TWICE (NODE, 0)", s, 0);
    // Marking the slave makes a second listing of it fail the test above. GDL_HOMO depends on
    // this, because its equation count takes three off for every listing.
    role[s] = 3;
  }
}

}  // namespace

// Needs the macro element count, the material counts and, if allocated, the material laws, since
// they size the records and limit the materials a micro element may take.
void READMICRO() {
  if (!rt::exists(kFile)) {
    ctl->STOP_TEXT = rt::fpad("MICRO-CELL FILE micro_01.dts NOT FOUND", 64);
    RUNEND_V3D(0.0, 0.0, ctl->STOP_TEXT);
  }
  rt::open(kUnit, kFile, {rt::Status::Unknown});
  // The first item of the file is read only to move past it.
  std::string label(8, ' ');
  rt::readList(kUnit, {rt::Target(label, 8)});
  skip(1, "the node and element counts");
  rt::readList(kUnit, {hom.NPOINM1, hom.NELEMM1});
  // Eight is the least possible, since the cell needs eight distinct corner nodes.
  if (hom.NPOINM1 < 8 || hom.NPOINM1 > kMaxCount)
    refuse("MICRO NODE COUNT OUT OF RANGE 8..10000000", hom.NPOINM1, 0);
  if (hom.NELEMM1 < 1 || hom.NELEMM1 > kMaxCount)
    refuse("MICRO ELEMENT COUNT OUT OF RANGE 1..10000000", hom.NELEMM1, 0);
  const int ndof = 3 * hom.NPOINM1;
  AMEMRP1(hom.DISPLFIXED, ndof, "DisplFixed", "lecturamicro");
  AMEMRP1(hom.TOTDISPLGDL, ndof, "TotDisplGDL", "lecturamicro");
  AMEMRP1(hom.INTFORCE, ndof, "IntForce", "lecturamicro");
  // Three reaction components for each of the eight corners.
  AMEMRP1(hom.REACFORCE, 24, "ReacForce", "lecturamicro");
  // Rows hold material, node count, Gauss-point count and the offset of the element's first node
  // in the connectivity.
  AMEMIP2(hom.VARELEMM1, 4, hom.NELEMM1, "VarElemM1", "lecturamicro");
  AMEMGAUSSDATAP1(hom.GAUSSMACRO, static_cast<long>(MICRO_RECORDS_PER_ELEMENT) * ctl->NELEM, "GaussMacro",
                  "GaussMacro");
  // The trial records and their flags have the same length as GAUSSMACRO, so one index serves all
  // three.
  hom.TRIALMACRO.assign(hom.GAUSSMACRO.size(), GaussMacroRecord{});
  hom.TRIALSET.assign(hom.GAUSSMACRO.size(), 0);

  skip(2, "the element entries");
  hom.NGAUSM1 = hom.NHEXAM1 = hom.NTETRAM1 = 0;
  rt::Array<int> connet, tet, hex;
  // The total number of nodes is known only after the last entry, so this work array allows 20 for
  // each element, the largest count accepted; the exact length is copied out afterwards.
  AMEMIP1(connet, 20L * hom.NELEMM1, "connet", "lecturamicro");
  AMEMIP1(tet, hom.NELEMM1, "Auxelem4", "lecturamicro");
  AMEMIP1(hex, hom.NELEMM1, "Auxelem8", "lecturamicro");
  const int lastMaterial = ctl->NMATS - ctl->IMICRO;  // the multiscale materials come last
  int offset = 0;
  for (int i = 1; i <= hom.NELEMM1; ++i) {
    const std::vector<int> v = readEntry(4, 3, 20, "micro element entry " + std::to_string(i));
    const int e = v[0], m = v[1], k = v[2], g = v[3];
    // A node count already stored marks an element read before. As there are exactly NELEMM1
    // entries, refusing repeats also ensures that every element gets its data.
    if (e < 1 || e > hom.NELEMM1 || hom.VARELEMM1(2, e) != 0)
      refuse("MICRO ELEMENT NUMBER OUT OF RANGE OR REPEATED (ENTRY, NUMBER)", i, e);
    if (m < 1 || m > lastMaterial)
      refuse("MATERIAL OF A MICRO ELEMENT IS NOT A SIMPLE MATERIAL (ELEM, MAT)", e, m);
    // The cell's points are elastic or damage; any other law would be run
    // as elastic.
    if (mdl.NTINT.allocated() && mdl.NTINT(m) != 0 && mdl.NTINT(m) != 4) {
      rt::close(kUnit);
      ctl->STOP_TEXT = rt::fpad("MICRO MATERIAL WITH A LAW OTHER THAN 0 AND 4 (MAT, LAW)", 64);
      endRunWithErrorBlock(m, mdl.NTINT(m), ctl->STOP_TEXT,
                           "micro element " + std::to_string(e) + " of micro_01.dts takes material " +
                               std::to_string(m) + ", of law " + std::to_string(mdl.NTINT(m)) +
                               ": the micro cell runs laws 0 (elastic) and 4 (damage) only");
    }
    const bool tetra = k == 4 || k == 10;
    if (k != 4 && k != 10 && k != 8 && k != 20)
      refuse("MICRO ELEMENT WITH A NODE COUNT OTHER THAN 4, 10, 8, 20 (ELEM, N)", e, k);
    // These are the rules POSIPI_HOMO offers, so an unsupported one is refused here and not in the
    // middle of a solve.
    if (tetra ? (g != 1 && g != 4) : (g != 8 && g != 27))
      refuse("GAUSS-POINT COUNT NOT AVAILABLE FOR THE MICRO ELEMENT (ELEM, NG)", e, g);
    hom.VARELEMM1(1, e) = m;
    hom.VARELEMM1(2, e) = k;
    hom.VARELEMM1(3, e) = g;
    // Offsets follow the order of the entries, not the element numbers. After a first entry of 8
    // nodes the next has offset 8, and its nodes start at position 9.
    hom.VARELEMM1(4, e) = offset;
    for (int a = 1; a <= k; ++a) {
      const int n = v[3 + a];
      if (n < 1 || n > hom.NPOINM1) refuse("NODE OF A MICRO ELEMENT OUT OF RANGE (ELEM, NODE)", e, n);
      connet(offset + a) = n;
    }
    offset += k;
    hom.NGAUSM1 += g;
    if (tetra)
      tet(++hom.NTETRAM1) = e;
    else
      hex(++hom.NHEXAM1) = e;
  }
  // Column 1 keeps the nodes as read; NEWCONNECTIVITY fills column 2 with slaves replaced by their
  // masters.
  AMEMIP2(hom.CONNECTIVITYM1, offset, 2, "ConnectivityM1", "lecturamicro");
  for (int p = 1; p <= offset; ++p) hom.CONNECTIVITYM1(p, 1) = connet(p);
  if (hom.NHEXAM1 > 0) {
    AMEMIP1(hom.ELEMHEXA, hom.NHEXAM1, "Elemhexa", "lecturamicro");
    for (int i = 1; i <= hom.NHEXAM1; ++i) hom.ELEMHEXA(i) = hex(i);
  }
  if (hom.NTETRAM1 > 0) {
    AMEMIP1(hom.ELEMTETRA, hom.NTETRAM1, "Elemtetra", "lecturamicro");
    for (int i = 1; i <= hom.NTETRAM1; ++i) hom.ELEMTETRA(i) = tet(i);
  }
  DMEMIP1(connet, "connet", "lecturamicro");
  DMEMIP1(tet, "Auxelem4", "lecturamicro");
  DMEMIP1(hex, "Auxelem8", "lecturamicro");

  AMEMRP2(hom.COORDM1, 3, hom.NPOINM1, "CoordM1", "Lecturamicro");
  skip(2, "the node entries");
  std::vector<char> seen(static_cast<std::size_t>(hom.NPOINM1) + 1, 0);
  for (int i = 1; i <= hom.NPOINM1; ++i) {
    int n = 0;
    double x[3] = {0, 0, 0};
    rt::readList(kUnit, {n, x[0], x[1], x[2]});
    // Exactly NPOINM1 entries are read, so refusing repeated numbers guarantees that each node has
    // coordinates.
    if (n < 1 || n > hom.NPOINM1 || seen[n])
      refuse("MICRO NODE NUMBER OUT OF RANGE OR REPEATED (ENTRY, NODE)", i, n);
    seen[n] = 1;
    for (int c = 0; c < 3; ++c) hom.COORDM1(c + 1, n) = x[c];
  }
  // The cell spans its coordinates' range; where it lies does not matter,
  // only its edge lengths enter the boundary values.
  for (int c = 0; c < 3; ++c) {
    // Starting from opposite infinities lets the first node set both ends of the range, wherever
    // the cell lies.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int n = 1; n <= hom.NPOINM1; ++n) {
      lo = std::min(lo, hom.COORDM1(c + 1, n));
      hi = std::max(hi, hom.COORDM1(c + 1, n));
    }
    hom.CELLORIGIN[c] = lo;
    hom.CELLSIZE[c] = static_cast<float>(hi - lo);
  }

  skip(2, "the corner nodes");
  // Slot 0 is left unused so that corners are numbered 1 to 8, in the order of kCorner.
  rt::readList(kUnit, {std::span<int>(hom.VERTICALNODES.data() + 1, 8)});
  for (int k = 1; k <= 8; ++k)
    if (hom.VERTICALNODES[k] < 1 || hom.VERTICALNODES[k] > hom.NPOINM1)
      refuse("CORNER NODE OF THE MICRO CELL OUT OF RANGE (CORNER, NODE)", k, hom.VERTICALNODES[k]);

  // The periodicity lists: edges A to C (a master and three slaves an
  // entry), faces D to F (a master and one slave).
  const struct {
    char name;
    // The count and the list are references, so the loop below fills the members of hom directly.
    int& count;
    rt::Array<int>& list;
    int rows;
  } lists[] = {
      {'A', hom.NMASTERSLAVESA, hom.MASTERSLAVESA, 4}, {'B', hom.NMASTERSLAVESB, hom.MASTERSLAVESB, 4},
      {'C', hom.NMASTERSLAVESC, hom.MASTERSLAVESC, 4}, {'D', hom.NMASTERSLAVESD, hom.MASTERSLAVESD, 2},
      {'E', hom.NMASTERSLAVESE, hom.MASTERSLAVESE, 2}, {'F', hom.NMASTERSLAVESF, hom.MASTERSLAVESF, 2}};
  for (const auto& l : lists) {
    const std::string name(1, l.name), lower(1, static_cast<char>(l.name - 'A' + 'a'));
    // One more line stands before the count of list A than before the others.
    skip(l.name == 'A' ? 3 : 2, ("the count of list " + name).c_str());
    l.count = readCount(("LIST " + name).c_str());
    skip(1, ("list " + name).c_str());
    readList(l.list, l.rows, l.count, ("MasterSlaves" + lower).c_str());
  }
  rt::close(kUnit);

  // An edge entry brings three slaves and a face entry one: two entries in each edge list and four
  // in each face list make 18 + 12 = 30.
  hom.NSLAVEM1 = 3 * (hom.NMASTERSLAVESA + hom.NMASTERSLAVESB + hom.NMASTERSLAVESC) + hom.NMASTERSLAVESD +
                 hom.NMASTERSLAVESE + hom.NMASTERSLAVESF;
  // Leaves at least the eight corners out of the slaves, which keeps the equation count of
  // GDL_HOMO from going negative.
  if (hom.NSLAVEM1 > hom.NPOINM1 - 8)
    refuse("MORE SLAVE NODES THAN NODES OF THE MICRO CELL (SLAVES, NODES)", hom.NSLAVEM1, hom.NPOINM1);
  // checkCell reads the table built by NEWCONNECTIVITY, and must pass before GDL_HOMO sizes its
  // arrays on the assumption that slaves and corners are all distinct.
  NEWCONNECTIVITY();
  checkCell();
  GDL_HOMO();
}

// AUXSNMN gets one column per slave, the slave in row 1 and its master in row 2, edges before
// faces. The helpers share the counter j, which ends at NSLAVEM1.
void NEWCONNECTIVITY() {
  AMEMIP2(hom.AUXSNMN, 2, hom.NSLAVEM1, "AuxSNMN", "Conectivity");
  int j = 0;
  auto edges = [&j](const rt::Array<int>& L, int count) {
    for (int k = 1; k <= count; ++k)
      for (int s = 2; s <= 4; ++s) {
        ++j;
        hom.AUXSNMN(1, j) = L(s, k);
        hom.AUXSNMN(2, j) = L(1, k);
      }
  };
  auto faces = [&j](const rt::Array<int>& L, int count) {
    for (int k = 1; k <= count; ++k) {
      ++j;
      hom.AUXSNMN(1, j) = L(2, k);
      hom.AUXSNMN(2, j) = L(1, k);
    }
  };
  edges(hom.MASTERSLAVESA, hom.NMASTERSLAVESA);
  edges(hom.MASTERSLAVESB, hom.NMASTERSLAVESB);
  edges(hom.MASTERSLAVESC, hom.NMASTERSLAVESC);
  faces(hom.MASTERSLAVESD, hom.NMASTERSLAVESD);
  faces(hom.MASTERSLAVESE, hom.NMASTERSLAVESE);
  faces(hom.MASTERSLAVESF, hom.NMASTERSLAVESF);
  // Master of each node (itself when it is no slave): one look-up per
  // connectivity entry. The first listing of a slave wins.
  std::vector<int> master(static_cast<std::size_t>(hom.NPOINM1) + 1, 0);
  // Going backwards lets the earliest listing overwrite later ones. Zero can mean "no slave"
  // because node numbers start at 1.
  for (int s = hom.NSLAVEM1; s >= 1; --s) master[hom.AUXSNMN(1, s)] = hom.AUXSNMN(2, s);
  for (int e = 1; e <= hom.NELEMM1; ++e)
    for (int l = 1; l <= hom.VARELEMM1(2, e); ++l) {
      const int p = hom.VARELEMM1(4, e) + l;
      const int n = hom.CONNECTIVITYM1(p, 1);
      // Only one step of replacement is made, which is enough because checkCell refuses a master
      // that is itself a slave.
      hom.CONNECTIVITYM1(p, 2) = master[n] != 0 ? master[n] : n;
    }
}

void GDL_HOMO() {
  // Corners and slaves have no equations of their own. A cell of 27 nodes with 12 slaves leaves 81
  // - 36 - 24 = 21 equations, three for each of its 7 free nodes.
  hom.NEQM1 = 3 * hom.NPOINM1 - 3 * hom.NSLAVEM1 - 24;
  AMEMIP1(hom.IPERMM1, 3L * hom.NPOINM1, "ipermM1", "GDL_Homo");
  AMEMIP1(hom.IIPERMM1, hom.NEQM1, "iipermM1", "GDL_Homo");
  // Every displacement starts marked as free with 1; corners and slaves are then set to 0, and the
  // last loop replaces the remaining marks by equation numbers.
  hom.IPERMM1.fill(1);
  for (int i = 1; i <= 8; ++i) {
    const int v = hom.VERTICALNODES[i];
    // Node v owns displacements 3v - 2 to 3v, so node 5 has 13, 14 and 15.
    for (int c = 0; c < 3; ++c) hom.IPERMM1(3 * v - 2 + c) = 0;
  }
  for (int j = 1; j <= hom.NSLAVEM1; ++j) {
    const int s = hom.AUXSNMN(1, j);
    for (int c = 0; c < 3; ++c) hom.IPERMM1(3 * s - 2 + c) = 0;
  }
  int q = 0;
  for (int d = 1; d <= 3 * hom.NPOINM1; ++d)
    if (hom.IPERMM1(d) != 0) {
      // IPERMM1 leads from displacement to equation, with 0 for none, and IIPERMM1 leads back.
      hom.IPERMM1(d) = ++q;
      hom.IIPERMM1(q) = d;
    }
}

void CHECKMICRO_V3D() {
  // The header's multiscale count names the last materials: exactly those
  // are homogenised from the cell and solved by law 20.
  if (ctl->IMICRO < 0 || ctl->IMICRO > ctl->NMATS) {
    ctl->STOP_TEXT = rt::fpad("MULTISCALE MATERIAL COUNT OUT OF RANGE (IMICRO, NMATS)", 64);
    RUNEND_V3D(ctl->IMICRO, ctl->NMATS, ctl->STOP_TEXT);
  }
  for (int m = 1; m <= ctl->NMATS && mdl.NTINT.allocated(); ++m) {
    const bool last = m > ctl->NMATS - ctl->IMICRO;
    // Catches both mistakes: a last material without law 20 and an earlier one with it. With four
    // materials and IMICRO = 1, only material 4 may and must have law 20.
    if (last != (mdl.NTINT(m) == 20)) {
      ctl->STOP_TEXT = rt::fpad("LAW 20 IS FOR THE LAST IMICRO MATERIALS ONLY (MAT, LAW)", 64);
      RUNEND_V3D(m, mdl.NTINT(m), ctl->STOP_TEXT);
    }
  }
  if (ctl->IMICRO == 0) return;
  // A multiscale element keeps the micro state of each Gauss point in one of
  // its own records: an element with more points than records would share
  // another element's.
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const int c = mdl.VARELEM(VE_COMPOSITE, e);
    // An element without a valid composite has no layers to search and is passed over.
    if (c < 1 || c > ctl->NMATC || !mdl.NULAY.allocated()) continue;
    bool multiscale = false;
    // The search ends at the first multiscale component, and the table limits in the loop
    // conditions keep oversized layer or component counts from reading past the arrays.
    for (int l = 1; l <= mdl.NULAY(c) && l <= ctl->MLAYR && !multiscale; ++l) {
      const int nc = mdl.NUCOMF.allocated() ? mdl.NUCOMF(c, l) : 0;
      for (int k = 1; k <= nc && k <= mdl.LCPRO.extent(3); ++k) {
        const int m = mdl.LCPRO(c, l, k);
        if (m >= 1 && m <= ctl->NMATS && mdl.NTINT(m) == 20) multiscale = true;
      }
    }
    const int points = gaussPointCount(mdl.VARELEM(VE_NNODE, e), mdl.VARELEM(VE_NGAUS, e));
    if (multiscale && points > MICRO_RECORDS_PER_ELEMENT) {
      ctl->STOP_TEXT = rt::fpad("MULTISCALE ELEMENT WITH MORE THAN 8 GAUSS POINTS (ELEM, POINTS)", 64);
      RUNEND_V3D(e, points, ctl->STOP_TEXT);
    }
  }
}

}  // namespace zelk
