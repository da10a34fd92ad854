// Module CONSTMOD: the one place through which element code hands a material
// point to the constitutive library. Three kinds of data: per-material
// tables built once per run by IMPORTINFON1, the composite description of
// the Gauss point in hand (IMPORTINFON2 .. DEALLOCTRANSFERDATA), and the run
// switches with the current layer, component and material.
#pragma once

#include <array>
#include <string>

#include "runtime/array.h"

namespace zelk {

struct ConstMod {
  // --- per-material tables, built on the first IMPORTINFON1 of the run ---
  rt::Array<int> NMATX_M, FLXCRIT, POTSCH, TYPEFLUX, INTSCH, HARTYP;  // (NMAT)
  rt::Array<double> MATPROPS;                                         // (100, NMAT): property slot first
  rt::Array<double> AXISX, AXISY;                                     // (NMAT, NPT)
  rt::Array<double> NORMA_FAT_M;                                      // (increments), fatigue runs only
  rt::Array<int> MATFLAGANI;                                          // (2, NMATS), first IMPORTINFON2 only

  // --- composite description of the current Gauss point ---
  rt::Array<int> ELVAR;            // (7) element-card integers; 3 = element type
  rt::Array<int> NUMATS;           // (NLAY) components per layer
  rt::Array<std::string> TYPELAY;  // (NLAY) mixing rule, 4 characters
  rt::Array<double> VOLFLAY;       // (NLAY)
  rt::Array<double> VOLFMAT;       // (NMAT, NLAY), component first
  rt::Array<int> IDMATS;           // (MAXC, NLAY) material of each component
  rt::Array<double> ELEMAEULER;    // (3)
  rt::Array<double> LAYAEULER;     // (3, NLAY)
  rt::Array<double> MATAEULER;     // (3, NMATS)
  rt::Array<int> SPCOMP;           // (NSTR, NLAY) serial/parallel flags
  rt::Array<double> NTDATOS;       // (3, NLAY)
  rt::Array<double> INTVAR;        // (layout 23) internal variables + tangent block
  rt::Array<double> VARFAT;        // (8) fatigue history of the component in hand

  // --- run switches and current-point scalars ---
  std::string MSG_SP = std::string(64, ' ');  // message of a failed SP iteration
  std::string MSG_NT = std::string(64, ' ');  // message of a failed NT iteration
  int LARGE = 0;                              // large-strain flag
  int KLAR1 = 0;                              // kept, read by nothing
  int NLARG = 0;                              // large-strain formulation (2 = updated Lagrangian)
  int NMAT = 0;                               // material count; first extent of VOLFMAT
  int KRESL = 0;                              // tangent switch (stiffness-update code)
  int NSTRE = 0;                              // component count of the component in hand
  int NUMAT = 0;                              // material of the component in hand
  int NTYPEL = 0;                             // copy of ELVAR(3)
  int ISHELL = 0;                             // written by the shell's import only
  int IELEM = 0;                              // element number
  int IGAUS = 0;                              // Gauss-point number
  double VOLEL = 0.0;                         // element volume copy (fatigue runs)
  double TOLER = 0.0;                         // increment tolerance
  double DYNAM = 0.0;                         // 1.0 in a dynamic stage
  double DTIME = 0.0;                         // time increment
  double SPARE = 0.0;                         // never written
  double FRACL = 0.0;                         // characteristic length of the element
  double ELVOL = 0.0;                         // reference volume of the solid element, 0 unknown
  int IERR_SP = 0, IERR_NT = 0;               // 2 = mixing iteration failed
  int NPASS = 0;                              // evaluations of the last SP/NT iteration
  int NLAYR = 0;                              // layer count of the current element
  int ILAY = 0;                               // current layer
  int ICOMP = 0;                              // current component within the layer
  std::array<int, 40> LAYOUT{};               // record layout copy, positions 1..39
  double CYCNUM = 0.0;                        // load cycles reached (fatigue)
  int ISTAGE = 0;                             // stage number (fatigue)
  int IINCS = 0;                              // increment number (fatigue); index of NORMA_FAT_M
  int IITER = 0;                              // iteration number (fatigue)
  int JUMPCY = 0;                             // cycle-flag copy at the first iteration
  int JMPOK = 0;                              // fatigue restart flag
  int ICYCL = 0;                              // 1 = fatigue on
  int JMPINC = 0;                             // saved cycle start
  double PRESEL = 0.0;                        // element pressure (hybrid elements)
  double PRESFAC = 0.0;                       // pressure factor of DEGRAAIP and DEGRAIP; nothing sets it
  int PERTURB = 0;                            // 1 while the numerical tangent re-evaluates the point
  int NINTV = 0;                              // internal variables before the tangent block (layout 21)
  int LTANG = 0;                              // tangent-block length (layout 39)
  // True between IMPORTINFON2 and DEALLOCTRANSFERDATA. The per-point arrays
  // keep their storage across points (no heap traffic per Gauss point);
  // this flag is what "allocated" means for them.
  bool POINT_OPEN = false;

  // Record lengths of the layer copies (layout positions 20, 21, 23, 37).
  int LREC1() const { return LAYOUT[20]; }
  int LREC2() const { return LAYOUT[21]; }
  int LREC2L() const { return LAYOUT[23]; }
  int LREC4() const { return LAYOUT[37]; }

  void reset() { *this = ConstMod{}; }
};

// The main thread's module; the threads of the parallel element loops point
// `cmod` at copies of their own.
inline ConstMod mainConstMod;
inline thread_local ConstMod* cmod = &mainConstMod;

// Squared sum of three Euler angles at or below this (1e-9 held in single
// precision) means "no rotation".
inline constexpr double ANGLE_TOL = 9.999999717180685e-10;

inline bool hasAngles(const double* a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] > ANGLE_TOL; }

}  // namespace zelk
