// The in-memory databases of the plane program (state in `db2d`, layout
// sizes in `c2d`) and the routines that move one element, node, Gauss-point
// or material-matrix record between a table and the current element, node
// or work vector.
//
//   VBAS5(LREC5, NELEM)   element columns; node numbers in input numbering
//   VBAS6(2, NPOIN)       per internal node: DOF count, last equation
//   BAS1_V2D, BAS2_V2D    one row per element, Gauss point, component, state
//   VBAS4                 one row per composite and component
//
// Component index ICOMP: 0 the point (or composite) as a whole, k >= 1 the
// component LOCMA(IC, L, k') of the k'-th component of layer L.
#pragma once

namespace zelk {

// Layout of the element and node databases from NNODM and MDOFN.
void OTABR01_V2D();
// Component numbering and the Gauss-point and material-matrix databases.
void OTABR02_V2D();

// Element fetch and store (column IELEM); node fetch (|IPOIN|) and store.
void BASE5O_V2D(int IELEM);
// The element's column into the work record VB5 and its node list into
// LNODS, nothing else (no path calls it).
void READNODE_V2D(int IELEM);
void BASE5I_V2D(int IELEM);
void BASE6O_V2D(int IPOIN);
void BASE6I_V2D(int IPOIN);
void BASE0_V2D();

// MODE 1 stores the work record, any other MODE fetches it.
void BASE1_V2D(int IELEM, int IGAUS, int JGAUS, int ICOMP, int ISTATE, int MODE);
void BASE2_V2D(int IELEM, int IGAUS, int JGAUS, int ICOMP, int ISTATE, int MODE);
void BASE4_V2D(int IMAT, int ICOMP, int MODE);

// Row of BAS1_V2D/BAS2_V2D for (element, Gauss point, component, state).
int pos12(int IELEM, int IGAUS, int JGAUS, int ICOMP, int ISTATE);
// Components of composite IC (layers times components per layer).
int componentCount(int IC);

}  // namespace zelk
