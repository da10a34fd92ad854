// Periodic boundary values of the micro cell: the corners follow the macro
// strain exactly, and every slave keeps the offset E * (slave - master)
// from its master, so the fluctuation is equal on opposite faces and edges.
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

// Sets the imposed displacements of the micro cell for one macro strain. Corners are written
// first, then the edge and face slaves. MICROA calls this once before its micro iterations.
void DISPLVERTICALNODES(const double* EMACRO) {
  double E[3][3];
  E[0][0] = EMACRO[0];
  E[1][1] = EMACRO[1];
  E[2][2] = EMACRO[3];
  // EMACRO is ordered xx, yy, xy, zz, xz, yz with engineering shears, so each shear is halved:
  // 0.002 in slot 2 puts 0.001 in both E[0][1] and E[1][0].
  E[0][1] = E[1][0] = 0.5 * EMACRO[2];
  E[0][2] = E[2][0] = 0.5 * EMACRO[4];
  E[1][2] = E[2][1] = 0.5 * EMACRO[5];
  const double LX = hom.CELLSIZE[0], LY = hom.CELLSIZE[1], LZ = hom.CELLSIZE[2];
  auto times = [&E](double x, double y, double z, double* u) {
    for (int c = 0; c < 3; ++c) u[c] = E[c][0] * x + E[c][1] * y + E[c][2] * z;
  };
  // This order must match entries 1 to 8 of VERTICALNODES.
  const double corner[8][3] = {{0, 0, 0},  {LX, 0, 0},  {LX, LY, 0},  {0, LY, 0},
                               {0, 0, LZ}, {LX, 0, LZ}, {LX, LY, LZ}, {0, LY, LZ}};
  double FORCEDDISPL[24];
  for (int k = 0; k < 8; ++k) times(corner[k][0], corner[k][1], corner[k][2], FORCEDDISPL + 3 * k);
  double FORCEDDISPLA[3][3], FORCEDDISPLB[3][3], FORCEDDISPLC[3][3], FD[3], FE[3], FF[3];
  // Family A edges run along x: its three slaves lie LY, LY and LZ, or LZ away from the master.
  times(0, LY, 0, FORCEDDISPLA[0]);
  times(0, LY, LZ, FORCEDDISPLA[1]);
  times(0, 0, LZ, FORCEDDISPLA[2]);
  times(LX, 0, 0, FORCEDDISPLB[0]);
  times(LX, 0, LZ, FORCEDDISPLB[1]);
  times(0, 0, LZ, FORCEDDISPLB[2]);
  times(LX, 0, 0, FORCEDDISPLC[0]);
  times(LX, LY, 0, FORCEDDISPLC[1]);
  times(0, LY, 0, FORCEDDISPLC[2]);
  times(0, 0, LZ, FD);
  times(LX, 0, 0, FE);
  times(0, LY, 0, FF);

  // Nodes outside the lists keep zero here.
  hom.DISPLFIXED.fill(0.0);
  auto put = [](int n, const double* u) {
    // Node 5 fills equations 13 to 15.
    for (int c = 0; c < 3; ++c) hom.DISPLFIXED(3 * n - 2 + c) = u[c];
  };
  for (int k = 1; k <= 8; ++k) put(hom.VERTICALNODES[k], FORCEDDISPL + 3 * (k - 1));
  auto edges = [&put](const rt::Array<int>& L, int count, const double(*off)[3]) {
    for (int k = 1; k <= count; ++k)
      for (int s = 0; s < 3; ++s) put(L(s + 2, k), off[s]);
  };
  edges(hom.MASTERSLAVESA, hom.NMASTERSLAVESA, FORCEDDISPLA);
  edges(hom.MASTERSLAVESB, hom.NMASTERSLAVESB, FORCEDDISPLB);
  edges(hom.MASTERSLAVESC, hom.NMASTERSLAVESC, FORCEDDISPLC);
  auto faces = [&put](const rt::Array<int>& L, int count, const double* off) {
    for (int k = 1; k <= count; ++k) put(L(2, k), off);
  };
  faces(hom.MASTERSLAVESD, hom.NMASTERSLAVESD, FD);
  faces(hom.MASTERSLAVESE, hom.NMASTERSLAVESE, FE);
  faces(hom.MASTERSLAVESF, hom.NMASTERSLAVESF, FF);
  // Assigning the whole vector drops the displacements left by the previously evaluated point.
  hom.TOTDISPLGDL = hom.DISPLFIXED;
}

}  // namespace zelk
