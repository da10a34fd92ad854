// The 3D model reader: element block, composite block, coordinate block,
// then the material, micro-cell and curve blocks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/first_record.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/input/input3d.h"
#include "solid3d/input/model_reader_ext.h"
#include "solid3d/materials/materials.h"
#include "solid3d/multiscale/multiscale.h"
#include "solvers/cholesky/node_ordering.h"

namespace zelk {

namespace {

// Reads the model from channel 1 in the order of its blocks, each step leaving what the next one
// needs. The first element card sizes the element arrays; every card is then completed, stored and
// checked. The stored elements give the DOFs of the nodes, whose sum is the number of equations
// and sizes the global vectors. Composites, coordinates, materials, micro cells and curves follow.
// The steps share ctl, elm, mdl and db3d, and loading an element replaces the current one, so
// their order matters. The echo written here is left out when RESTART begins with START2.
bool freshRun() { return !rt::startsWith(ctl->RESTART, "START2"); }
bool echoOn() { return rt::feq(ctl->ECHO_SW, "true"); }

void line(const std::string& s) { rt::writeRecord(2, s); }

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

const char* kStopReader = "  >>>> DETENIDO EN LA RUTINA INPUV3D";

// One element line of the listing or of the frequency summary.
std::string elementLine(int n, bool withFrac, bool freq, const int* nodes, int nnode, const double* ang,
                        bool withDamage, double damage) {
  std::string s = rt::fmtI(n, 6) + "   " + rt::fmtI(mdl.VARELEM(VE_COMPOSITE, n), 5) + " ";
  if (withFrac) s += rt::fmtF(mdl.FRACLONG(n), 10, 3) + " ";
  s += rt::fmtI(mdl.VARELEM(VE_NTYPE, n), 5) + " ";
  for (int k : {4, 5, 6, 7}) s += rt::fmtI(mdl.VARELEM(k, n), 6);
  s += "  ";
  for (int i = 0; i < nnode; ++i) s += rt::fmtI(nodes[i], 8);
  s += "   ";
  for (int k = 0; k < 3; ++k) s += rt::fmtF(ang[k], 10, 2);
  // Six blanks and " 0.0" fill the same ten characters as a printed damage value; the frequency
  // summary takes thirteen.
  if (withDamage)
    s += rt::fmtF(damage, 10, 3);
  else
    s += std::string(freq ? 9 : 6, ' ') + " 0.0";
  return s;
}

std::string nodeGroup(int p) {
  return "   " + rt::fmtI(p, 6) + rt::fmtF(mdl.COORD(1, p), 10, 3) + rt::fmtF(mdl.COORD(2, p), 10, 3) +
         rt::fmtF(mdl.COORD(3, p), 10, 3);
}

}  // namespace

// The sparse solver's ordering of the nodes, started from the element
// records while the rest of the model is read.
void orderNodesFromElements() {
  // Nodes of all elements lie end to end in one list, and element ie owns the entries from
  // start[ie - 1] up to start[ie]. Two elements of 4 and 8 nodes give 0, 4, 12.
  std::vector<long> start(static_cast<std::size_t>(ctl->NELEM) + 1, 0);
  std::vector<int> nodes;
  nodes.reserve(static_cast<std::size_t>(ctl->NELEM) * static_cast<std::size_t>(std::max(ctl->NNODM, 0)));
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    // The record is read in place, so the current element in ctl and elm stays as it was.
    const double* rec = db3d.VBAS5.ptr(1, ie);
    const int nn = std::min(mdl.VARELEM(VE_NNODE, ie), ctl->NNODM);
    for (int i = 1; i <= nn; ++i)
      nodes.push_back(std::abs(elementNode3D(rec[ctl->NPOS5[pos5::NODES] + i - 1])));
    start[static_cast<std::size_t>(ie)] = static_cast<long>(nodes.size());
  }
  solv::orderNodesAhead(ctl->NPOIN, std::move(start), std::move(nodes));
}

void INPUV3D() {
  const bool fresh = freshRun();
  const bool echo = fresh && echoOn();
  // Cleared so that a flag left by an earlier read cannot make the test after CONSTITUTIVAS skip
  // CHECK2_V3D.
  ctl->modelCheck2Done = false;

  // 1. Frequency header.
  if (rt::startsWith(ctl->RESTART, "START1") && ctl->IFREQ == 1) {
    rt::writeList(161, {ctl->PTYPE});
    rt::writeList(161, {ctl->NPOIN, ctl->NELEM, ctl->NMATC, ctl->LARGE});
  }
  ALOKA_V3D();

  if (echo) {
    line(rep(' ', 25) + rep('=', 30));
    line(rep(' ', 36) + "MESH DATA");
    line(rep(' ', 25) + rep('=', 30));
    line("");
    line("");
    line("      ELEMENTS DEFINITION :");
    line("      -------------------");
    line("");
    line("");
    line("");
    line("");
    line(" ELEMENT" + rep(' ', 3) + "MATNO" + rep(' ', 4) + "FRACL" + rep(' ', 3) + "NTYPE" + rep(' ', 3) +
         "NFASE NNODE NGAUS NINTE" + rep(' ', 5) + "NODE" + rep(' ', 5) + "NUMBERS" + rep(' ', 51) +
         "ANGLES" + rep(' ', 23) + "DAMAGE");
  }
  for (int i = 1; i <= ctl->NPOIN; ++i) mdl.LPNTN(i) = mdl.LPNINV(i) = i;

  int prevType = 0;
  int auxnods[20];
  for (int iel = 1; iel <= ctl->NELEM; ++iel) {
    ctl->IELEM = iel;
    // A card with fewer nodes than the one before would otherwise keep the old tail, which is
    // copied into LNODS.
    for (int& a : auxnods) a = 0;
    // The card is one read whose length depends on its own node count: read
    // the fixed head first, check it, then the rest of the same record.
    int n = 0, mat = 0, rel = 0, ntype = 0, nfase = 0, nnode = 0, ngaus = 0, ninte = 0;
    double fracl = 0.0;
    double ang[3] = {0, 0, 0};
    readElementCard(n, mat, rel, fracl, ntype, nfase, nnode, ngaus, ninte, auxnods, ang);
    // Values are stored under the card's own number n, not its place iel, so the cards may come in
    // any order.
    mdl.VARELEM(VE_COMPOSITE, n) = mat;
    mdl.VARELEM(VE_RELEASE, n) = rel;
    mdl.FRACLONG(n) = fracl;
    mdl.VARELEM(VE_NTYPE, n) = ntype;
    mdl.VARELEM(VE_NFASE, n) = nfase;
    mdl.VARELEM(VE_NNODE, n) = nnode;
    mdl.VARELEM(VE_NGAUS, n) = ngaus;
    mdl.VARELEM(VE_NINTE, n) = ninte;
    for (int k = 0; k < 3; ++k) elm->EAEULER(k + 1) = ang[k];
    ctl->NTYPE = ntype;
    ctl->NNODE = nnode;
    ctl->NGAUS = ngaus;
    ctl->NINTE = ninte;
    if (ctl->NTYPE == 8) ctl->IMIXED = 1;
    // The element arrays can be sized only once a node count is known, and LNODS is filled right
    // after, so this cannot wait.
    if (iel == 1) {
      ctl->NNODM = ctl->NNODE;
      OTABR01_V3D();
      ALOKA3_V3D();
    }
    // A node's sign is no data: it would only hide the node from the
    // lookups that compare numbers.
    for (int i = 1; i <= ctl->NNODM; ++i) elm->LNODS(i) = i <= 20 ? std::abs(auxnods[i - 1]) : 0;

    if (echo) {
      if (ctl->IELMF == 0) line(elementLine(n, true, false, auxnods, nnode, ang, false, 0.0));
      if (ctl->IFREQ == 1) {
        if (iel == 1) rt::writeList(161, {nnode});
        rt::writeRecord(161, elementLine(n, false, true, auxnods, nnode, ang, false, 0.0));
      }
      if (ctl->IELMF == 1) {
        int m = 0;
        double dam = 0.0;
        rt::readList(13, {m, dam});
        if (m != n) {
          rt::writeList(2, {"**** ERROR : Elements in .elm are not correctly defined ****"});
          rt::stop(1, "**** ERROR : Elements in .elm are not correctly defined ****");
        }
        mdl.ELDAM(m) = dam;
        line(elementLine(n, true, false, auxnods, nnode, ang, true, dam));
      }
    }
    if (iel > 1) ctl->ISAME = ctl->NTYPE == prevType ? 1 : 0;
    prevType = ctl->NTYPE;

    // TYPEV3D sets the NGAUP that INTEGR3D takes. Both complete the current element before
    // BASE5I_V3D is called for n.
    TYPEV3D();
    INTEGR3D(ctl->NGAUP);
    BASE5I_V3D(n);
    CHECK1_V3D();
    const int m = mdl.VARELEM(VE_COMPOSITE, n);
    // The count is raised first and then used as the column, so the third element of composite 2
    // lands in ELECOM(2, 3).
    mdl.ELECOMT(m) += 1;
    mdl.ELECOM(m, mdl.ELECOMT(m)) = n;
  }

  if (ctl->NSOLV == 6) orderNodesFromElements();

  // Degrees of freedom.
  ctl->LASTEQ = 0;
  countNodeDofs();
  for (int ip = 1; ip <= ctl->NPOIN; ++ip) {
    ctl->NDOFNP = nodeDofCount(ip);
    // LASTEQ is the running total when BASE6I_V3D is called: three nodes of 3 DOFs give 3, 6, 9. A
    // node with no DOFs adds no equation.
    ctl->LASTEQ += ctl->NDOFNP;
    BASE6I_V3D(ip);
  }
  ctl->NEQNS = ctl->LASTEQ;
  ALOKA2_V3D(1);

  readCompositeBlock3D();
  OTABR02_V3D();

  // Coordinates.
  mdl.COORD.fill(0.0);
  if (echo) {
    line("");
    line("");
    line("      COORDINATES DEFINITION :");
    line("      ----------------------");
    line("");
    line("");
    const std::string group = " NODE  X-COORD  Y-COORD  Z-COORD";
    line(rep(' ', 5) + group + rep(' ', 13) + group);
  }
  // There are exactly NPOIN records, each must name a node in 1..NPOIN, and none may repeat.
  // Together these rules mean that every node has been given coordinates when the loop ends.
  FirstRecord given(ctl->NPOIN);
  for (int k = 1; k <= ctl->NPOIN; ++k) {
    int p = 0;
    double x[3] = {0, 0, 0};
    {
      FreeRead r(1, "coordinate record", k);
      r.need(p), r.need(x[0]), r.need(x[1]), r.need(x[2]);
    }
    if (p < 1 || p > ctl->NPOIN)
      failInput3D(kStopReader, "*** COORDENADAS: NUMERO DE NODO FUERA DE 1..NPOIN", k, p);
    if (const int first = given.give(p, k); first != 0)
      failInput3D(kStopReader, "*** COORDENADAS: NUMERO DE NODO DADO DOS VECES", k, p,
                  "coordinate record " + std::to_string(k) + " gives node " + std::to_string(p) +
                      " again (coordinate record " + std::to_string(first) + " gave it first)");
    for (int c = 0; c < 3; ++c) mdl.COORD(c + 1, p) = x[c];
  }
  if (fresh) {
    // The listing puts two nodes on a line; with NPOIN 5 the heads are 1, 3 and 5, and node 5
    // stands alone. Channel 161 gets one node per record.
    for (int h = 1; h <= ctl->NPOIN; h += 2) {
      const bool pair = h < ctl->NPOIN;
      if (echo) line(nodeGroup(h) + (pair ? std::string(7, ' ') + nodeGroup(h + 1) : std::string()));
      if (ctl->IFREQ == 1) {
        rt::writeRecord(161, nodeGroup(h));
        if (pair) rt::writeRecord(161, nodeGroup(h + 1));
      }
    }
  }

  CONSTITUTIVAS();
  // The element node lists must have been checked before anything maps
  // them through the node tables.
  if (!ctl->modelCheck2Done) CHECK2_V3D();
  CHECKMICRO_V3D();
  if (ctl->IMICRO != 0) READMICRO();
  // Comes after the element block because a FORCE axis looks up its node in the stored elements.
  INPCUV3D();
}

// Leaves in NDOFNP the largest DOF count among the elements that list the node, or 0 if none does;
// with ISAME set it takes element 1's count without a search. Each call may load every element and
// so replaces the current one. For all nodes at once, countNodeDofs needs a single pass.
void NGLIB1_V3D(int IPOIN) {
  int count = 0;
  if (ctl->ISAME != 0) {
    BASE5O_V3D(1);
    count = ctl->NDOFN;
  } else {
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V3D(ie);
      for (int i = 1; i <= ctl->NNODE; ++i)
        if (std::abs(elm->LNODS(i)) == IPOIN && ctl->NDOFN > count) count = ctl->NDOFN;
    }
  }
  ctl->NDOFNP = count;
}

}  // namespace zelk
