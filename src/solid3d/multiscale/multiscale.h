// Multiscale homogenisation: a material point of the 3D program solved as a
// periodic micro cell with a finite-element model of its own.
//
// One micro problem runs at a time: set-up of the micro sparse system, the
// macro strain made into the cell's boundary values, then Newton steps
// (stiffness, solve, micro stresses, equilibrium check), then release.
// Strains and stresses are 6-vectors in the order xx, yy, xy, zz, xz, yz
// (engineering shear strains). Degree of freedom d of micro node n is entry
// 3(n - 1) + d of the vectors in degree-of-freedom order.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/memory.h"
#include "post/gidpost.h"
#include "runtime/array.h"

namespace zelk {

// Micro records per macro element: a multiscale element may carry at most
// this many Gauss points.
inline constexpr int MICRO_RECORDS_PER_ELEMENT = 8;

// The micro-cell data group.
struct HomoParam {
  int NPOINM1 = 0, NELEMM1 = 0, NGAUSM1 = 0, NHEXAM1 = 0, NTETRAM1 = 0;
  int NMASTERSLAVESA = 0, NMASTERSLAVESB = 0, NMASTERSLAVESC = 0;
  int NMASTERSLAVESD = 0, NMASTERSLAVESE = 0, NMASTERSLAVESF = 0;
  int NSLAVEM1 = 0, NEQM1 = 0;
  std::array<float, 3> CELLSIZE{};     // LX, LY, LZ (single precision)
  std::array<double, 3> CELLORIGIN{};  // smallest x, y, z of the cell
  std::array<int, 9> VERTICALNODES{};  // [1..8] corner nodes
  rt::Array<double> COORDM1;           // (3, NPOINM1)
  rt::Array<int> VARELEMM1;            // (4, NELEMM1): material, nodes, Gauss points, offset
  rt::Array<int> CONNECTIVITYM1;       // (NCONN, 2): as read, masters substituted
  rt::Array<int> ELEMHEXA, ELEMTETRA;
  rt::Array<int> MASTERSLAVESA, MASTERSLAVESB, MASTERSLAVESC;  // (4, count)
  rt::Array<int> MASTERSLAVESD, MASTERSLAVESE, MASTERSLAVESF;  // (2, count)
  rt::Array<int> AUXSNMN;                                      // (2, NSLAVEM1): slave, master
  rt::Array<int> IPERMM1, IIPERMM1;                            // DOF -> equation, equation -> DOF
  rt::Array<double> DISPLFIXED, TOTDISPLGDL, INTFORCE, REACFORCE;
  std::array<double, 3> SUMFORCE{};
  // Accepted micro state of every macro Gauss point (8 per macro element).
  rt::Array<GaussMacroRecord> GAUSSMACRO;
  // State of the last evaluation of each point in the increment in hand,
  // accepted by COMMIT_HOMO with the macro increment.
  std::vector<GaussMacroRecord> TRIALMACRO;
  std::vector<char> TRIALSET;
  // Micro post points.
  int NPOSTMICRO = 0;
  bool POSTSTARTED = false;
  rt::Array<int> POSTGAUSSMACRO;
  std::vector<GiDFile> POSTNUM;
  rt::Array<double> POSTTOTDISPLGDL;  // (3 NPOINM1, NPOSTMICRO)
  // Micro sparse system.
  int N_PARD_MICRO = 0, NRHS_PARD_MICRO = 0, NNZ_PARD_MICRO = 0;
  bool PATTERN_BUILT = false;  // the pattern serves every micro problem of the run
  bool ACTIVE = false;
  rt::Array<int> IA_PARD_MICRO, JA_PARD_MICRO, NEIG_NODES_MICRO;
  rt::Array<double> A_PARD_MICRO, B_PARD_MICRO, X_PARD_MICRO;
  int ITERMICRO = 0;
  // Sums of the cell's last evaluation over its damaging points, each point
  // by its volume: damage, energy dissipated from the accepted state, and the
  // volume that has damaged.
  double DAMMICRO = 0.0, DISMICRO = 0.0, DAMVMICRO = 0.0;
  int SOLVES = 0;  // micro solves so far (benchmark figure)
  void reset() { *this = HomoParam{}; }
};
inline HomoParam hom;

using MicroRecords = rt::Array<SingleArrayRecord>;

// ---- model: "micro_01.dts" -------------------------------------------------
void READMICRO();
// Elastic data of a multiscale material: the homogenised constants of the
// micro cell into PROPR (arguments as MODPS).
void MODPS_HOMO(double* PROPR, int NTINT, double T, const double* XTEMPE, const double* YDATAE,
                const double* XTEMPV, const double* YDATAV, double* MAEULER, double* VB4, int* FLAGANI,
                int N);
// Law 20 at the material point in hand: the micro cell under its macro strain.
// ENERGY: the cell's damage, dissipation and damaged share per unit of its
// volume, for the point's sums.
void MICROA(double* SGTOT, double* STRAT, double& FLAG, int& N, double* ENERGY);
void NEWCONNECTIVITY();
void GDL_HOMO();
// Refuses multiscale elements with more Gauss points than micro records.
void CHECKMICRO_V3D();

// ---- periodic boundary values ------------------------------------------------
void DISPLVERTICALNODES(const double* EMACRO);

// ---- micro element kernel ------------------------------------------------------
void SFR3D_HOMO(int IELEM, const double* POSGP, double* SHAPEN, double* DERIV);
void POSIPI_HOMO(int IELEM, int IGAUS, double* POSGP, double& WEIGP);
void JACOB3D_HOMO(int IELEM, double* XJACM, double& DJACB, const double* DERIV, const double* ELCOD,
                  double* CARTD);
void GRADEF_HOMO(int IELEM, double* FGRAD, const double* ELDIS, const double* CARTD);
void DEFOR_HOMO(const double* FGRAD, double* STRAN, double* STRAT);
void BMAT_HOMO(int IELEM, double* BMATX, const double* FGRAD, const double* CARTD);
void KMAT_HOMO(int IELEM, const double* BMATX, double DVOLU, const double* DMATX, int IGAUS, double* ESTIF);

// ---- stiffness and sparse system ------------------------------------------------
void KGLOB_HOMO(int MODE, std::string_view NAME, const MicroRecords& GAUSSMICRO);
void RIGIV3D_HOMO(int IELEM, double* ESTIF, std::string_view NAME, const SingleArrayRecord* RECORDS);
void CGLOBSO_HOMO(int IELEM, double* DMATX, int IGAUS, std::string_view NAME,
                  const SingleArrayRecord& RECORD);
void STARTENDPARDISO_HOMO(int MODE);
void PARD_NEIGHBORNODES_HOMO();
void PARD_POSVECTORS_HOMO();
void ASSEMBLEPARDISO_HOMO(int IELEM, const double* ESTIF, int MODE);
void MAINSOLVERPARDISO_HOMO(int MODE, std::string_view NAME, const MicroRecords& GAUSSMICRO);

// ---- micro stresses -----------------------------------------------------------
// HISTORY, when given, holds the accepted micro state: damage grows from it,
// not from the records of an earlier micro iteration (which only set the
// secant stiffness).
void HOMOSTRESS(double* STRESS, std::string_view NAME, int N, MicroRecords& GAUSSMICRO, double& FLAG,
                const MicroRecords* HISTORY = nullptr);
void RESIDU_HOMO(int IELEM, double* SE, std::string_view NAME, int N, SingleArrayRecord* RECORDS, double& FE,
                 const SingleArrayRecord* HISTORY = nullptr);
void EVALSTRESS(int IELEM, int IGAUS, int M, const double* STRAIN, int N, std::string_view NAME,
                double* STRESS, SingleArrayRecord& RECORD, double DVOLU, double& FLAG,
                const SingleArrayRecord* HISTORY = nullptr);
void PREDICELASTIC(int M, const double* STRAIN, int N, double* D, double* STRESS);
void DAMAGE01(double* SGTOT, int N, double* INTVAR, int NINTV, const double* INTDAT, int NINTD);
// Equilibrium check against the tolerance of the increment card in force;
// FLAG becomes 2 in equilibrium. Writes the next right-hand side.
void CONVER_HOMO(int& FLAG);

// ---- the multiscale law's state across macro iterations -----------------------
// Accepts the micro states of the last evaluations (the macro increment converged).
void COMMIT_HOMO();
// Index of the micro record of macro Gauss point IGAUS of element IELEM.
int microRecordIndex(int IELEM, int IGAUS);

// ---- micro results for GiD ------------------------------------------------------
void POST_PRO_HOMO(double STEP, GiDFile HANDLE, std::span<const double> DISPL, const MicroRecords& GAUSSMICRO,
                   const int* SWITCHES);
void GEOMETRY_ELASTEN(std::string_view NAME, GiDFile& HANDLE);
void GEOMETRY(std::string_view NAME, int IELEM, int IGAUSS, int IMICRO, GiDFile& HANDLE);
void MICROPOSTSTART(std::string_view NAME);
// The result step's micro blocks: every micro post point in order.
void POSTMICRO_V3D(double STEP);

}  // namespace zelk
