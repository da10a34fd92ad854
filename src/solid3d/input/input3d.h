// The 3D model reader and its services: model arrays, element-type counts
// and integration rules, composites, output curves and the GiD mesh.
#pragma once

#include <string>

namespace zelk {

void INPUV3D();
void NGLIB1_V3D(int IPOIN);

// Model arrays.
void ALOKA_V3D();
void ALOKA3_V3D();
void ALOKA2_V3D(int ITASK);

// Counts of the current element from NTYPE, NNODE, NGAUS; rule POSGP/WEIGP for NINTE.
void TYPEV3D();
void INTEGR3D(int NGAUT);

// Composite block (a step of INPUV3D, read after the DOF numbering).
void readCompositeBlock3D();

// Output-curve block.
void INPCUV3D();

// GiD mesh and Gauss-point set of a fresh run.
void GEOPOST_V3D(const std::string& CPROB1);
// A restarted run: the result file of the saved run (GiD post mode `mode`,
// negative when it had none), cut back to `length` bytes (whole when
// negative) and reopened for the resumed increments; a missing file is
// written anew with what the results refer to.
void reopenGidFiles3D(const std::string& CPROB1, int mode, long long length);
// Mesh / Gauss-set name, GiD element type and Gauss-point count of an element kind;
// false for a kind the post files have no name for.
bool gidElementKind(int nnode, int ngaus, std::string& name, int& gidType, int& npoints);

}  // namespace zelk
