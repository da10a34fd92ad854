// Beam cross sections: the section file and report, the patch integrals, the
// mechanical centre, the Jourawski quantities, the shear factors, the
// density matrix and the section stiffness.
#pragma once

#include "runtime/array.h"

namespace zelk {

// --- pre-processing sequence ---
void GEOSECY();
void GEOTIME(int I);
void GEOSHEAR();
void NODEG1_B3D(int IELEM, int& NNSID, int& NGSID);

// --- section file and report ---
void SECCIV3D();

// --- patch integrals (current section LSECC and patch JTRAP) ---
void GEODERI(double XI, double ETA, double N[4], double D[2][4]);
void GEOAREA();
void GEOINER(double& I1, double& I2);
void GEONODO(int& Q1, int& Q2, int& Q3, int& Q4, int N, int FLAG2, int FLAG3);
// Corners column by column, (Y, Z) each: 4 for GEOMEST, 3 for GEOMESTT.
void GEOMEST(double& SMY, double& SMZ, int ITASK, const double ELCOD_I[][2], double BASE[2]);
void GEOMESTT(double& SMY, double& SMZ, int ITASK, const double ELCOD_I[][2], double BASE[2]);

// --- section properties ---
void GEOCGME();
void GEOJOUR();
void GEODIST();
void PROCOM_B3D(double& VALUE, int IPROP);
// The first material of a patch of section s whose density is below 0; 0
// when none is.
int negativeSectionDensityMaterial(int s);
void DENSITY();
// The mass per unit length of every section as the section stiffness set-up
// leaves it (last element of a section decides), formed here so that the
// gravity of the first load case finds it.
void sectionMasses();

// --- section stiffness ---
void MODAN_B3D(double* VDMATX, double* VDMATB, double Exx, double NUxy, double NUyx, double Eyy, double NUxz,
               double NUzx, double Ezz, double NUyz, double NUzy, double Gxy, double Gxz, double Gyz);
void CALCIN_B3D();
void MODCO_B3D(rt::Array<double>& DMANX, rt::Array<double>& DMANB, rt::Array<double>& CVISC,
               rt::Array<double>& DMANXI, double& DENS);
void MODPS_B3D(rt::Array<double>& DMANX, rt::Array<double>& DMANB, rt::Array<double>& DMANXI,
               rt::Array<double>& DMANBI);
// SVE (MSTRE x MSTRE) transformed in place by F (3 x 3, column-major).
void PFB_C_B3D(rt::Array<double>& SVE, const double F[9], int ITASK);
void P_FB_4_B3D(rt::Array<double>& SVE, const double F1[9], const double F2[9], const double F3[9],
                const double F4[9]);
// Inverse of an N x N matrix as the beam section code forms it (no pivoting;
// tiny diagonal entries lifted); a zero pivot ends the run.
void invertSection(int N, const rt::Array<double>& A, rt::Array<double>& AINV);

}  // namespace zelk
