// Elastic data of a multiscale material: the micro cell under six unit
// strain cases gives the homogenised elastic matrix column by column; from
// it come engineering constants, the homogenised-properties file and the
// material's record of elastic tensors.
#include <algorithm>
#include <cmath>
#include <string>

#include "constitutive/elastic/elastic.h"
#include "constitutive/elastic/tensor_utils.h"
#include "core/run/control.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

namespace {

// Solves the micro cell for six macro strains, each with one component set to kCaseStrain, and
// divides the averaged stresses by that strain to get one matrix column per case. Inverting the
// matrix gives moduli and Poisson's ratios, which overwrite entries of the material's property row
// and go to the properties file. An isotropic reference matrix is then built from them, and the
// tensors that link it to the homogenised matrix are packed into VB4. The cell data in hom must be
// in place before MODPS_HOMO runs.
constexpr double kCaseStrain = 0.1;

// The data file's name up to its first "." (of the file name, not of a
// directory before it).
std::string problemName() {
  const std::string f(rt::rtrim(ctl->FILES[files::DTS]));
  // The search for the dot starts after the last slash, so "run.v2/job.dts" gives "run.v2/job" and
  // not "run".
  const std::size_t slash = f.find_last_of('/');
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = f.find('.', from);
  return dot == std::string::npos ? f : f.substr(0, dot);
}

// C is written while A and B are still being read, so it must not share storage with either.
void multiply(const double* A, const double* B, double* C) {  // C = A B, 6 x 6 column-major
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) {
      double s = 0.0;
      for (int k = 0; k < 6; ++k) s += A[i + 6 * k] * B[k + 6 * j];
      C[i + 6 * j] = s;
    }
}

// Turns column-major storage into row-major: the entry of row 0, column 1 moves from M[6] to v[1].
void rowByRow(const double* M, double* v) {
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) v[6 * i + j] = M[i + 6 * j];
}

void writePropertiesFile(const std::string& name, const double* P, const double* DMANX) {
  const int unit = 32;
  rt::open(unit, name + "_Micro_01.mat", {rt::Status::Replace});
  // The largest of the six moduli sets one column width for the file. A modulus of 210000 gives d
  // = 6 integer digits and w = 10, which leaves room for a sign, the point and two decimals.
  double big = 0.0;
  for (int k : {1, 37, 40, 43, 68, 69}) big = std::max(big, P[k - 1]);
  int d = 1;
  while (d < 300 && big >= std::pow(10.0, d)) ++d;
  const int w = d + 4;
  rt::writeList(unit, {"Resultados de las propiedades mec\xE1nicas del material homogeneizado"});
  rt::writeList(unit);
  rt::writeRecord(unit, "File Macro Name = " + name + "    Micro Nro = 01");
  rt::writeList(unit);
  rt::writeList(unit, {"Las unidades de las propiedades son las mismas que la de los materiales simples"});
  rt::writeList(unit);
  auto F = [](double v, int width, int dec) { return rt::fmtF(v, width, dec); };
  rt::writeRecord(unit, "Exx = " + F(P[0], w, 2) + "  Eyy = " + F(P[36], w, 2) + "  Ezz = " + F(P[39], w, 2));
  rt::writeRecord(unit,
                  "Gxy = " + F(P[42], w, 2) + "  Gxz = " + F(P[67], w, 2) + "  Gyz = " + F(P[68], w, 2));
  rt::writeRecord(unit, "Pxy = " + F(P[1], 7, 4) + "  Pyx = " + F(P[35], 7, 4));
  rt::writeRecord(unit, "Pxz = " + F(P[37], 7, 4) + "  Pzx = " + F(P[38], 7, 4));
  rt::writeRecord(unit, "Pyz = " + F(P[40], 7, 4) + "  Pzy = " + F(P[41], 7, 4));
  rt::writeList(unit);
  rt::writeList(unit, {"Matriz Constitutiva Homogeneizado (x,y,xy,z,xz,yz)"});
  rt::writeList(unit);
  for (int i = 0; i < 6; ++i) {
    std::string row;
    for (int j = 0; j < 6; ++j) row += (j ? "  " : "") + F(DMANX[i + 6 * j], w, 2);
    rt::writeRecord(unit, row);
  }
  rt::close(unit);
}

}  // namespace

void MODPS_HOMO(double* ROW, int NTINT, double TEMP, const double* XTEMPE, const double* YDATAE,
                const double* XTEMPV, const double* YDATAV, double* MAEULER, double* VB4, int* FLAGANI,
                int N) {
  auto P = [ROW](int k) -> double& { return ROW[k - 1]; };
  double ASMT[36] = {}, ASMTI[36] = {};
  // Property numbers of the six mapping factors, in the component order x, y, xy, z, xz, yz.
  const int mapping[6] = {45, 46, 47, 48, 70, 71};
  for (int i = 0; i < 6; ++i) {
    // The inverse tensor is diagonal and holds reciprocals, so a zero factor has to end the run
    // before the division.
    if (P(mapping[i]) == 0.0) {
      ctl->STOP_TEXT = rt::fpad("ZERO MAPPING FACTOR OF A MULTISCALE MATERIAL (PROPERTY)", 64);
      RUNEND_V3D(mapping[i], 0.0, ctl->STOP_TEXT);
    }
    ASMT[i + 6 * i] = P(mapping[i]);
    ASMTI[i + 6 * i] = 1.0 / P(mapping[i]);
  }
  MAEULER[0] = P(72);
  MAEULER[1] = P(44);
  MAEULER[2] = P(73);
  FLAGANI[0] = FLAGANI[1] = 0;
  // Temperature factors are ratios of the curve value to the row's own modulus or Poisson's ratio,
  // so 180 against 200 gives 0.9. They must be formed here, because the homogenised values
  // overwrite P(1), P(2) and P(37) further down.
  double fE = 1.0, fNu = 1.0;
  if (offReference(TEMP, P(64))) {
    if (P(65) != 0.0)
      fE = CAMBIOPORTEMP(TEMP, XTEMPE, YDATAE, static_cast<int>(P(65))) / std::max(P(1), P(37));
    if (P(66) != 0.0) fNu = CAMBIOPORTEMP(TEMP, XTEMPV, YDATAV, static_cast<int>(P(66))) / P(2);
  }

  const std::string name = problemName();
  STARTENDPARDISO_HOMO(1);
  const std::string stop = rt::fpad("se supero el l\xEDmite elastico al obtener el tens. const. micro", 64);
  GiDFile handle;
  GEOMETRY_ELASTEN(name + "_Micro_01", handle);
  double DMANX[36];
  // Each case has records of its own (the macro points' records are never lent).
  MicroRecords records;
  // Displacements, stresses and strains are written for each case; the damage output, the last
  // switch, stays off.
  const int switches[5] = {1, 1, 1, 0, 0};
  for (int g = 0; g < 6; ++g) {
    double EMACRO[6] = {0, 0, 0, 0, 0, 0};
    EMACRO[g] = kCaseStrain;
    DISPLVERTICALNODES(EMACRO);
    records.allocate(hom.NGAUSM1);
    hom.B_PARD_MICRO.fill(0.0);
    hom.A_PARD_MICRO.fill(0.0);
    hom.X_PARD_MICRO.fill(0.0);
    double stress[6], extra = 1.0;
    int flag = 1, iter = 0;
    while (flag == 1) {
      // An elastic cell has to converge in its first pass. If CONVER_HOMO still leaves flag at 1,
      // the second pass ends the run with the case number instead of iterating.
      if (++iter == 2) RUNEND_V3D(g + 1, iter - 1, stop);
      MAINSOLVERPARDISO_HOMO(iter, "elastic", records);
      HOMOSTRESS(stress, "elastic", N, records, extra);
      POST_PRO_HOMO(g + 1, handle, hom.TOTDISPLGDL.span(), records, switches);
      CONVER_HOMO(flag);
    }
    // The response is linear, so stress over applied strain is column g of the matrix: a stress of
    // 20 under strain 0.1 gives 200.
    for (int k = 0; k < 6; ++k) DMANX[k + 6 * g] = stress[k] / kCaseStrain;
    records.deallocate();
  }
  STARTENDPARDISO_HOMO(0);
  gid::close(handle);
  if (ctl->NMICROC > 0) {
    hom.NPOSTMICRO = ctl->NMICROC;
    MICROPOSTSTART(name);
  }

  double DMANXI[36] = {}, VDMANX[36], VDMANXI[36];
  rowByRow(DMANX, VDMANX);
  INVMTX(6, DMANX, DMANXI);
  rowByRow(DMANXI, VDMANXI);
  // One-based access to the compliance. Components run x, y, xy, z, xz, yz, so the z modulus comes
  // from S(4,4) and the xy shear modulus from S(3,3).
  auto S = [&DMANXI](int i, int j) { return DMANXI[(i - 1) + 6 * (j - 1)]; };
  P(1) = 1.0 / S(1, 1);
  P(37) = 1.0 / S(2, 2);
  P(40) = 1.0 / S(4, 4);
  P(43) = 1.0 / S(3, 3);
  P(68) = 1.0 / S(5, 5);
  P(69) = 1.0 / S(6, 6);
  // Each ratio is minus an off-diagonal compliance times the modulus of its column's direction:
  // S(1,2) = -0.0015 with P(37) = 200 gives 0.3. The moduli above must therefore be set first.
  P(2) = -P(37) * S(1, 2);
  P(36) = -P(1) * S(2, 1);
  P(38) = -P(40) * S(1, 4);
  P(39) = -P(1) * S(4, 1);
  P(41) = -P(40) * S(2, 4);
  P(42) = -P(37) * S(4, 2);
  writePropertiesFile(name, ROW, DMANX);

  // The reference material is isotropic, with the largest direct modulus scaled for temperature.
  // Eiso = 200 and nu = 0.25 give Giso = 80.
  const double Eiso = fE * std::max({P(1), P(37), P(40)});
  const double nu = fNu * P(2);
  const double Giso = Eiso / (2.0 * (1.0 + nu));
  double VDMATX[21];
  MODAN(VDMATX, 21, 0, Eiso, nu, nu, Eiso, nu, nu, Eiso, nu, nu, Giso, Giso, Giso);
  if (NTINT == 6)
    for (double& v : VDMATX) v *= 1.0 + P(49);
  double C[36], CI[36] = {}, AUX[36], AEMX[36], AEMXI[36] = {};
  COMPON(VDMATX, C, 21, 0, 1, 6);
  INVMTX(6, C, CI);
  // AEMX = inverse(C) ASMT DMANX, so C AEMX equals ASMT DMANX: it carries a strain of the
  // homogenised material to the strain that gives the mapped stress in the reference material.
  multiply(CI, ASMT, AUX);
  multiply(AUX, DMANX, AEMX);
  INVMTX(6, AEMX, AEMXI);
  // VB4 takes 177 values: the packed reference matrix from 0, AEMX from 21, the homogenised matrix
  // from 57, the mapping factors from 93, the compliance from 99, the inverse factors from 135 and
  // the inverse of AEMX from 141. The full tensors are stored row by row.
  for (int i = 0; i < 21; ++i) VB4[i] = VDMATX[i];
  rowByRow(AEMX, VB4 + 21);
  for (int i = 0; i < 36; ++i) VB4[57 + i] = VDMANX[i];
  for (int i = 0; i < 6; ++i) VB4[93 + i] = ASMT[i + 6 * i];
  for (int i = 0; i < 36; ++i) VB4[99 + i] = VDMANXI[i];
  for (int i = 0; i < 6; ++i) VB4[135 + i] = ASMTI[i + 6 * i];
  rowByRow(AEMXI, VB4 + 141);
}

}  // namespace zelk
