// A small material model for the constitutive tests: isotropic materials,
// one composite, the tangent database built by CALCIN, and the transfer
// tables filled as the 3D residual fills them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "constitutive/elastic/elastic.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "runtime/array.h"
#include "runtime/channels.h"
#include "support/scratch_dir.h"

namespace zelk::test {

// Record layout of the 3D databases for M stress components ("DOD3A").
inline std::array<int, 33> layout3d(int M) {
  // B is the size of a packed symmetric M x M matrix and C that of a full one. For M = 6 they are
  // 21 and 36, so B, B + C and B + 2 * C + M give 21, 57 and 99, one less than the 1-based rows
  // 22, 58 and 100 where the elastic tests read the strain mapping, the stiffness and its inverse.
  const int B = M * (M + 1) / 2, C = M * M;
  return {M,
          2 * M,
          3 * M,
          3 * M + 1,
          3 * M + 2,
          3 * M + 4,
          4 * M + 4,
          5 * M + 4,
          6 * M + 4,
          7 * M + 4,
          7 * M + 12,
          8 * M + 12,
          9 * M + 12,
          4 * M + 4,
          16,
          C + 16,
          C + 16,
          B,
          B,
          B + C,
          B + C,
          B + 2 * C,
          B + 2 * C,
          B + 2 * C + M,
          B + 3 * C + M,
          B + 3 * C + M,
          B + 3 * C + 2 * M,
          B + 4 * C + 2 * M,
          B + 4 * C + 2 * M,
          B + 5 * C + 2 * M,
          B + 5 * C + 2 * M,
          B,
          C};
}

// Tests change the constructor's defaults first and call buildRecords afterwards, because CALCIN
// works from the arrays as they stand at that moment. The same arrays then go to importPoint.
struct Model {
  int NMATS, NMATC = 1, MLAYR = 1;
  rt::Array<double> PROPS, PVLAY, LAEULER, PARTV, NTDATA, XT, YT, DENSV, MAEULER, BAS4, XEPS, YSIG, PV;
  rt::Array<int> NULAY, NUCOMF, NTINT, LCPRO, SPDFLAG, FLAGANI, NMATX, CODES, LOCMA;
  rt::Array<std::string> TYLAY;

  explicit Model(int nmats) : NMATS(nmats) {
    PROPS.allocate(NMATS, 100);
    for (int m = 1; m <= NMATS; ++m) {
      isotropic(m, 100.0, 0.25);
      for (int s : {45, 46, 47, 48, 70, 71}) PROPS(m, s) = 1.0;
      PROPS(m, 64) = 20.0;
    }
    NTINT.allocate(NMATS);
    NMATX.allocate(NMATS);
    CODES.allocate(NMATS);
    for (int m = 1; m <= NMATS; ++m) NMATX(m) = 1;
    // Tables are stored by (point, material), with room for 20 points per material.
    XT.allocate(20, NMATS);
    YT.allocate(20, NMATS);
    XEPS.allocate(NMATS, 2);
    YSIG.allocate(NMATS, 2);
    NULAY.allocate(NMATC);
    NUCOMF.allocate(NMATC, MLAYR);
    TYLAY.allocate(NMATC, MLAYR);
    PVLAY.allocate(NMATC, MLAYR);
    LAEULER.allocate(NMATC, MLAYR, 3);
    LCPRO.allocate(NMATC, MLAYR, NMATS + 2);
    LOCMA.allocate(NMATC, MLAYR, NMATS + 2);
    PARTV.allocate(NMATC, MLAYR, NMATS);
    SPDFLAG.allocate(NMATC, MLAYR, 6);
    NTDATA.allocate(3, MLAYR, NMATC);
    DENSV.allocate(NMATC);
    MAEULER.allocate(3, NMATS);
    FLAGANI.allocate(2, NMATS);
    // Simple materials take columns 1 to NMATS and the composite follows: with two materials its
    // record is column 3.
    BAS4.allocate(LREC4_3D, NMATS + NMATC);
    PV.allocate(1);
  }
  void isotropic(int m, double E, double nu) {
    for (int s : {1, 37, 40}) PROPS(m, s) = E;
    for (int s : {2, 36, 38, 39, 41, 42}) PROPS(m, s) = nu;
    // A zero makes the record builder work out the shear modulus from E and nu: 200 and 0.25 give
    // 200 / (2 * 1.25) = 80.
    for (int s : {43, 68, 69}) PROPS(m, s) = 0.0;  // derived
  }
  // One "P" layer holding the given materials with the given fractions.
  void parallelLayer(const std::vector<int>& mats, const std::vector<double>& fractions) {
    NULAY(1) = 1;
    TYLAY(1, 1) = std::string("P") + std::string(63, ' ');
    PVLAY(1, 1) = 1.0;
    // PARTV has room for NMATS components, so mats must not be longer than that, and fractions
    // needs an entry for each of them. Neither is checked, and the fractions are not normalised.
    NUCOMF(1, 1) = static_cast<int>(mats.size());
    for (size_t k = 0; k < mats.size(); ++k) {
      LCPRO(1, 1, static_cast<int>(k) + 1) = mats[k];
      // LCPRO holds the 1-based material number, LOCMA the position in the layer: mats {2, 1}
      // gives LCPRO 2, 1 but LOCMA 1, 2.
      LOCMA(1, 1, static_cast<int>(k) + 1) = static_cast<int>(k) + 1;
      PARTV(1, 1, static_cast<int>(k) + 1) = fractions[k];
    }
  }
  void buildRecords(double T = 20.0) {
    // XT and YT are passed twice, so both pairs of table arguments see the same points.
    CALCIN(PROPS, NULAY, PVLAY, TYLAY, LAEULER, NUCOMF, NTINT, LCPRO, PARTV, SPDFLAG, NTDATA, NMATS, 0, NMATC,
           MLAYR, T, XT, YT, XT, YT, DENSV, MAEULER, BAS4, FLAGANI, 6);
  }
  // The per-pass and per-point imports of the 3D residual (one element, one point).
  void importPoint(int KRESL = 2, double T = 20.0) {
    IMPORTINFON1(0, 0, 0, NMATS, KRESL, 0.01, 0.0, 0, CODES, NMATX, CODES, CODES, NTINT, CODES, PROPS, 1, 1,
                 1, 0, 0.0, 0.0, T, XT, YT, 2, XEPS, YSIG, 0, 1, 0);
    const int varelem[7] = {1, 0, 6, 0, 8, 2, 1};
    const double eaeuler[3] = {0, 0, 0};
    // The layout must be built for the same six stress components that are passed to CALCIN and
    // IMPORTINFON2.
    const auto lay = layout3d(6);
    IMPORTINFON2(1, 1, varelem, 0.1, 1, NMATC, NMATS, MLAYR, 6, lay.data(), NULAY, NUCOMF, TYLAY, PVLAY,
                 PARTV, LCPRO, eaeuler, LAEULER, MAEULER, SPDFLAG, FLAGANI, 1, PV, 0, NTDATA);
  }
};

}  // namespace zelk::test
