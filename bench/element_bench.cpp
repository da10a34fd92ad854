// Element side of one Newton iteration on a 3D elastic cube of n x n x n
// 8-node hexahedra: element matrices of every element (as the assembly pass
// forms them) and one residual pass (internal forces through the
// constitutive library), per n on the command line. Both should grow
// linearly with the element count.
//
//   bench_elements [n ...]     default: 10 20 30
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/stop.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/iteration.h"

using namespace zelk;

namespace {

// Seconds on a monotonic clock whose zero is arbitrary, so only the difference of two calls means
// anything.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Databases of the cube with one isotropic elastic material in one layer,
// and its initial elastic tensors.
void buildCube(int n) {
  // These databases are globals and main comes here once per size, so what the previous cube left
  // is cleared first.
  ctl->reset();
  mdl.reset();
  db3d.reset();
  elw3d->reset();
  const int np = n + 1;
  // Padded with blanks to 64 characters, as is the layer type below.
  ctl->PTYPE = "DOD3A" + std::string(59, ' ');
  ctl->MSTRE = 6, ctl->MDOFN = 3, ctl->NDOFN = 3;
  ctl->NPOIN = np * np * np;
  ctl->NELEM = n * n * n;
  ctl->NMATS = ctl->NMATC = ctl->MLAYR = 1;
  ctl->NNODM = 8;
  ctl->NEQNS = 3 * ctl->NPOIN;
  mdl.COORD.allocate(3, ctl->NPOIN + 1);
  mdl.LPNTN.allocate(ctl->NPOIN);
  mdl.LPNINV.allocate(ctl->NPOIN);
  // One-based node number, x running fastest, then y, then z: with n = 10 (np = 11), id(1, 2, 3) =
  // 1 + 1 + 11 * (2 + 33) = 387.
  auto id = [np](int i, int j, int k) { return 1 + i + np * (j + np * k); };
  for (int k = 0; k < np; ++k)
    for (int j = 0; j < np; ++j)
      for (int i = 0; i < np; ++i) {
        const int p = id(i, j, k);
        mdl.COORD(1, p) = i, mdl.COORD(2, p) = j, mdl.COORD(3, p) = k;
        // Both maps are the identity: the nodes keep their numbers.
        mdl.LPNTN(p) = mdl.LPNINV(p) = p;
      }
  for (auto* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX, &mdl.NTINT}) a->allocate(1);
  mdl.PROPS.allocate(1, 100);
  for (int s : {1, 37, 40}) mdl.PROPS(1, s) = 200000.0;
  for (int s : {2, 36, 38, 39, 41, 42}) mdl.PROPS(1, s) = 0.3;
  for (int s : {45, 46, 47, 48, 70, 71}) mdl.PROPS(1, s) = 1.0;
  for (auto* a : {&mdl.XTEMPE, &mdl.YDATAE, &mdl.XTEMPV, &mdl.YDATAV, &mdl.XTEMPS, &mdl.YDATAS})
    a->allocate(20, 1);
  mdl.MAEULER.allocate(3, 1);
  mdl.FLAGANI.allocate(2, 1);
  mdl.NULAY.allocate(1);
  mdl.NULAY(1) = 1;
  mdl.NUCOMF.allocate(1, 1);
  mdl.NUCOMF(1, 1) = 1;
  mdl.TYLAY.allocate(1, 1);
  mdl.TYLAY(1, 1) = "P" + std::string(63, ' ');
  mdl.PVLAY.allocate(1, 1);
  mdl.PVLAY(1, 1) = 1.0;
  mdl.PARTV.allocate(1, 1, 1);
  mdl.PARTV(1, 1, 1) = 1.0;
  mdl.LCPRO.allocate(1, 1, 3);
  mdl.LCPRO(1, 1, 1) = 1;
  mdl.LOCMA.allocate(1, 1, 3);
  mdl.LAEULER.allocate(1, 1, 3);
  mdl.SPDFLAG.allocate(1, 1, 6);
  mdl.NTDATA.allocate(3, 1, 1);
  mdl.DENSV.allocate(1);
  mdl.FER.allocate(1);
  mdl.VARELEM.allocate(7, ctl->NELEM);
  mdl.FRACLONG.allocate(ctl->NELEM);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    // Each element gets the same seven values; s counts from 0 and the array from 1, hence s + 1.
    const int v[7] = {1, 0, 6, 1, 8, 2, 1};
    for (int s = 0; s < 7; ++s) mdl.VARELEM(s + 1, e) = v[s];
  }
  mdl.ACTIV.allocate(1);
  mdl.ACTIV(1) = 1;
  OTABR01_V3D();
  // MEVAB is not assigned in this function, so it is read only after OTABR01_V3D; the element
  // vectors and matrices below take their size from it.
  const int mv = ctl->MEVAB;
  elm->LNODS.allocate(8);
  elm->TLOAD.allocate(mv);
  elm->ELOAD.allocate(mv, 3);
  elm->RLOAD.allocate(mv, 3);
  elm->EAEULER.allocate(3);
  elm->SHAPEN.allocate(8);
  for (auto* a : {&elm->DERIV, &elm->CARTD, &elm->ELCOD}) a->allocate(3, 8);
  elm->POSGP.allocate(3);
  elm->WEIGP.allocate(3);
  for (auto* a : {&elm->ESTIF, &elm->EMASA, &elm->EDAMP}) a->allocate(mv, mv);
  // Corner offsets in local node order: round the lower face, then round the upper face from the
  // same corner.
  static const int c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  int e = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // With n = 10 the first element gets nodes 1, 2, 13, 12, 122, 123, 134, 133. LNODS is one
        // shared buffer, so it must be filled before each BASE5I_V3D call.
        for (int a = 0; a < 8; ++a) elm->LNODS(a + 1) = id(i + c[a][0], j + c[a][1], k + c[a][2]);
        BASE5I_V3D(++e);
      }
  for (int p = 1; p <= ctl->NPOIN; ++p) {
    ctl->NDOFNP = 3;
    // Node p ends at equation 3p, so node 2 has 4 to 6 and the last node ends at NEQNS; no freedom
    // is held.
    ctl->LASTEQ = 3 * p;
    BASE6I_V3D(p);
  }
  OTABR02_V3D();
  mdl.TDISP.allocate(ctl->NEQNS, 3);
  ctl->ISTAGE = ctl->IINCS = ctl->IITER = ctl->IPASS = ctl->IFRONT = 1;
  double z6[6] = {}, z36[36] = {}, vb2[52] = {}, f9[9] = {}, s6[6], p6[6], t36[36];
  int ig = 0;
  double dv = 0.0;
  // One call with zero z6 arguments while IPASS is 1 sets up the initial tensors; its local
  // results are dropped. IPASS then goes to 2 for the timed work.
  RESI2D_V3D(s6, z6, z6, p6, z6, z6, ig, dv, z36, vb2, t36, f9, ctl->DETF);
  ctl->IPASS = 2;
  // A small, uneven and repeatable displacement, at most 1e-4 against unit element edges, so that
  // the residual pass does not run on a zero field.
  for (int q = 1; q <= ctl->NEQNS; ++q) mdl.TDISP(q, 1) = 1e-4 * std::sin(0.37 * q);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 20, 30};
  // A RunStop from the build or either pass ends the whole run: later sizes are skipped, lines
  // already printed stand.
  try {
    for (int n : sizes) {
      buildCube(n);
      // The clock starts after buildCube, which keeps the set-up out of both figures.
      double t0 = now();
      for (int e = 1; e <= ctl->NELEM; ++e) RIGIV3D(e, 1);
      const double tk = now() - t0;
      t0 = now();
      RESIDU_V3D();
      const double tr = now() - t0;
      // Microseconds per element are the figures to compare between sizes: 0.02 s over the 1000
      // elements of n = 10 is 20 us, and linear growth keeps that number level as n rises.
      std::printf(
          "%4d^3 %8d elements | element matrices %7.3f s (%6.2f us/element) | residual %7.3f s (%6.2f "
          "us/element)\n",
          n, ctl->NELEM, tk, 1e6 * tk / ctl->NELEM, tr, 1e6 * tr / ctl->NELEM);
    }
  } catch (const rt::RunStop& s) {
    std::fprintf(stderr, "stopped: %s\n", s.message.c_str());
    return 1;
  }
  return 0;
}
