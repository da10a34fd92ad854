// Small numeric routines shared by every program. Matrices are column-major
// (first index fastest) with leading dimension equal to their row count.
#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

int KF(int I);  // component 1..6 (xx, yy, xy, zz, xz, yz) -> first tensor index
int LF(int I);  // -> second tensor index
void CALRME(double PHI, double THETA, double PSI, rt::Array<double>& R);  // degrees; R 3x3
int IEQFU(int I, int J);
int JEQFU(int J);
void PROCOM_V(double& VALUE, int IPROP);
void PROCOM(double& VALUE, int IPROP);
// The mean of property IPROP over the shares of composite IMATC that are
// present (0 when none is): a plane element's thickness, which the void
// part of shares below 1 does not thin, since the mixed stiffness and
// density already leave the void out.
void shareMean(double& VALUE, int IPROP);
// n shares of a whole (participations, layer fractions) whose decimal sum is
// 1 may add up to a little more in binary (0.33 + 0.56 + 0.11 is 1 + 2e-16):
// they exceed the whole only past that round-off.
inline bool sharesExceedWhole(double sum, int n) { return sum > 1.0 + 1e-12 * n; }
// The first simple material of composite IMATC, over its layers as PROCOM_V
// weighs them, whose density (slot 4) is below 0; 0 when none is.
int negativeDensityMaterial();
// A negative density turns a weight or an inertia round: the run ends,
// naming the material, its slot and what needed it.
[[noreturn]] void refuseNegativeDensity(int m, double rho, const std::string& use);
void PROMAT(double* R, const double* X, const double* Y, int M, int N, int K);
void INGAUS_V3D(double* A, double* B, int N);

}  // namespace zelk
