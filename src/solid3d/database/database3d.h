// The in-memory databases of the 3D program and the routines that move one
// element, node or Gauss-point record between a database and the current
// element, node or work vector. Layout variables (LREC5, NPOS5, LREC1, NPOS1,
// LREC2, LREC4, NPOS4, NREC, MEVAB, NSYM, MSTRE2, MAXFER, ...) live in `ctl`.
//
//   VBAS5(LREC5, NELEM)       element records (node list in input numbering, loads, angles)
//   VBAS6(LREC6, NPOIN)       node records (DOF count, last equation)
//   BAS1_V3D(LREC1, NREC)     stresses and strains of every Gauss-point record, AUXBAS1_V3D its iteration
//   copy BAS2_V3D(LREC2, NREC)     internal variables of every Gauss-point record, AUXBAS2_V3D its iteration
//   copy BAS4_V3D(LREC4, NMATS+NMATC) tensors of every simple and composite material POINT_12(MAXFER, 27,
//   NELEM) column of record k+1 (0 point, LOCMA component) of a Gauss point TANCOMP(ngaus x NELEM)    tangent
//   of each Gauss point, REDATA allocated by the element code
#pragma once

#include <vector>

#include "runtime/array.h"

namespace zelk {

// A record holding one growable real array (the tangent of one Gauss point).
struct TangentRecord {
  rt::Array<double> REDATA;
};

// The record in hand of each database (element, node, Gauss point,
// material): each thread of a parallel element loop has its own copy
// (`vb3d` points at it).
struct Records3D {
  rt::Array<double> VB5, VB6, VB1_V3D, VB2_V3D, VB4_V3D;
  void reset() { *this = Records3D{}; }
};

inline Records3D mainRecords3D;
inline thread_local Records3D* vb3d = &mainRecords3D;

// The equation of every load entry of the element records (`stride` per
// element, -1 past an element's own), and for every equation the offsets of
// the entries that add into it from the start of VBAS5, in element order.
struct LoadSums3D {
  int stride = 0, neq = 0, ndofn = 0, lastNode = 0;
  std::vector<int> eq;
  std::vector<int> first;  // neq + 1 starts into `at`
  std::vector<long> at;
  std::vector<int> check, ndofnOf;  // the equations and DOF counts of the call
};

struct Database3D {
  rt::Array<double> VBAS5;
  rt::Array<double> VBAS6;
  rt::Array<int> POINT_12;
  rt::Array<double> BAS1_V3D, AUXBAS1_V3D;
  rt::Array<double> BAS2_V3D, AUXBAS2_V3D;
  rt::Array<double> BAS4_V3D;
  rt::Array<TangentRecord> TANCOMP;
  rt::Array<int> IIFLAG;   // result switches, one per internal variable 1..16
  rt::Array<int> IPOST3D;  // 4 GiD result switches
  // Undeformed volume of each element, formed at its first residual (0: not
  // yet); the softening laws take their length from it.
  std::vector<double> ELVOLU;
  // Nodal displacements of each element when it joined the structure at a
  // later stage (MDOFN x NNODM per element, as its gathered displacements):
  // it starts without strain from there. Allocated at the first element
  // that joins a displaced structure.
  rt::Array<double> JOINDISP;
  // Tangent store addressing: first entry - 1 of each element (NELEM + 1
  // values), formed before the element loops that read it (each thread of
  // a loop copied it with its element work arrays).
  std::vector<long> TANFIRST;
  // Largest norm of loads plus reactions of a converged iteration in this
  // run: the force level below which the convergence test stops shrinking
  // its yardstick.
  double FORCEMAX = 0.0;
  // Residual ratio after the first iteration of the increment under way:
  // once it has converged, how closely the next increment's first
  // solution need solve its system (inexact Newton).
  double firstRatio = 0.0;
  // 2-norm of the last Newton solution's load, -1 when its solver did not tell.
  double solutionLoad = -1.0;
  // Displacement increment of the increment so far after the last
  // arc-length correction, and the increment it belongs to: at the next
  // increment's first iteration, the direction the spherical paths go on in.
  std::vector<double> ARCLAST;
  // Elements in groups of which no two share an equation, for the threads
  // of the assembly; formed at the first assembly that uses them.
  std::vector<std::vector<int>> elementColours;
  // For the reactions and the convergence test (elementLoadSums3D).
  LoadSums3D loadSums;
  // DOF count of each node (countNodeDofs), NPOIN + 1 entries.
  std::vector<int> nodeDofs;
  int ARCLASTINC = 0;
  // The increment under way reverses the load of the one before (static,
  // load control): its first stiffness takes the elastic matrices, since
  // the points that yielded unload elastically.
  bool reversal = false;

  void reset();
};

inline Database3D db3d;

inline void Database3D::reset() {
  *this = Database3D{};
  vb3d->reset();
}

// The increment card switches the first 16 internal variables of a record
// on or off; the record itself (LREC2) also holds the back stress.
constexpr int kResultSwitches = 16;

// Number of Gauss points of an element with NNODE nodes and NGAUS points per
// direction: 4 for 10-node tetrahedra and for 4-node ones with NGAUS 2, else NGAUS^3.
inline int gaussPointCount(int nnode, int ngaus) {
  if (nnode == 10 || (nnode == 4 && ngaus == 2)) return 4;
  return ngaus * ngaus * ngaus;
}

// Element database: store / load the current element (column IELEM).
void BASE5I_V3D(int IELEM);
void BASE5O_V3D(int IELEM);

// The loads of an element's record where BASE5O_V3D reads them (TLOAD and
// column 1 of ELOAD), and its nodes, for the loops over every element that
// need only these.
struct ElementLoads3D {
  const double* nodes = nullptr;  // stored node values; elementNode3D gives the node
  double* TLOAD = nullptr;
  double* ELOAD = nullptr;
};
struct ElementLoadRecords3D {
  bool kept = false;  // false for a record layout that keeps no loads
  int nodes = 0, tload = 0, eload = 0;
  ElementLoads3D operator()(int IELEM) const {
    double* rec = db3d.VBAS5.ptr(1, IELEM);
    return {rec + nodes, rec + tload, rec + eload};
  }
};
ElementLoadRecords3D elementLoadRecords3D();
int elementNode3D(double stored);
// The DOFs per node BASE5O_V3D sets for an element of type ntype (`was`
// for a type that sets none).
inline int elementDofs3D(int ntype, int was) { return ntype == 6 || ntype == 8 ? 3 : ntype == 30 ? 1 : was; }
// Node database: store / load the current node (NDOFNP, LASTEQ); a negative number loads |IPOIN|.
void BASE6I_V3D(int IPOIN);
void BASE6O_V3D(int IPOIN);
// Loads an element for the face readers: NFN 3 for types 6 and 8 (else unchanged), NG its point count.
void NODEG1_V3D(int IELEM, int& NFN, int& NG);
// Gauss-point databases. IBASE 1 database, 2 iteration copy, other: nothing.
// ITASK 1 stores the work vector, any other value fetches into it.
void BASE1_V3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK);
void BASE2_V3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK);
// Database 4: column IREC when not 0, else NMATS + IMAT.
void BASE4_V3D(int IMAT, int IREC, int ITASK);
// BASE4_V3D with `rec` (LREC4 values) in place of the record in hand.
void moveMaterialRecord3D(int IMAT, int IREC, int ITASK, double* rec);
// Points the constitutive library's layer-record mover at these databases.
void installGaussDb3D();

// Layout and allocation (model reader).
void OTABR01_V3D();
void OTABR02_V3D();

// Initial state of a fresh run.
void ZERO_V3D();

}  // namespace zelk
