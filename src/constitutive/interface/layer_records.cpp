// Layer records of a Gauss point: fetched from the accepted databases before
// a layer is computed, stored into the iteration copies after it.
#include <algorithm>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/transfer.h"

namespace zelk {

void IMPORTINFON3(int ICO, int NMATC, int MLAYR, int NMATS, int MODE, const rt::Array<int>& LOCMA, int IGAUS,
                  double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL) {
  ConstMod& c = *cmod;
  const int L1 = c.LREC1(), L2 = c.LREC2(), LI = c.LREC2L(), L4 = c.LREC4();
  const int NC = c.NUMATS(c.ILAY);
  const bool fatigue = (c.ICYCL == 1);
  // Work record of the largest length, sized once.
  static thread_local std::vector<double> rec;
  if (rec.size() < static_cast<size_t>(std::max({L1, L2, L4, 1}))) rec.assign(std::max({L1, L2, L4, 1}), 0.0);
  auto vb1 = [&](int slot, int copy, int comp) -> double& {
    return VB1_V3DL[(slot - 1) + static_cast<size_t>(L1) * ((copy - 1) + 2 * (comp - 1))];
  };
  auto vb2 = [&](int slot, int copy, int comp) -> double& {
    return VB2_V3DL[(slot - 1) + static_cast<size_t>(LI) * ((copy - 1) + 2 * (comp - 1))];
  };
  auto vb4 = [&](int slot, int comp) -> double& {
    return VB4_V3DL[(slot - 1) + static_cast<size_t>(L4) * (comp - 1)];
  };

  for (int i = 1; i <= NC; ++i) {
    const int R = LOCMA(ICO, c.ILAY, i);
    if (MODE != 1) {
      gaussDb.base1(c.IELEM, IGAUS, R, 1, MODE, rec.data());
      for (int s = 1; s <= L1; ++s) vb1(s, 1, i) = rec[s - 1];
      if (fatigue)
        for (int s = 1; s <= 8; ++s) c.VARFAT(s) = rec[L1 - 8 + s - 1];
      gaussDb.base2(c.IELEM, IGAUS, R, 1, MODE, rec.data());
      for (int s = 1; s <= L2; ++s) vb2(s, 1, i) = rec[s - 1];
      vb2(9, 1, i) = 1.0;
      gaussDb.base4(ICO, c.IDMATS(i, c.ILAY), MODE, rec.data());
      for (int s = 1; s <= L4; ++s) vb4(s, i) = rec[s - 1];
    } else {
      for (int s = 1; s <= L1; ++s) rec[s - 1] = vb1(s, 2, i);
      if (fatigue)
        for (int s = 1; s <= 8; ++s) rec[L1 - 8 + s - 1] = c.VARFAT(s);
      gaussDb.base1(c.IELEM, IGAUS, R, 2, MODE, rec.data());
      for (int s = 1; s <= L2; ++s) rec[s - 1] = vb2(s, 2, i);
      gaussDb.base2(c.IELEM, IGAUS, R, 2, MODE, rec.data());
    }
  }
  const int L = NC + 1;
  for (int copy = 1; copy <= 2; ++copy) {
    for (int s = 1; s <= L1; ++s) vb1(s, copy, L) = 0.0;
    for (int s = 1; s <= LI; ++s) vb2(s, copy, L) = 0.0;
    vb2(9, copy, L) = 1.0;
  }
  for (int s = 1; s <= L4; ++s) vb4(s, L) = 0.0;
}

void TRADDATABASE1(double* REC) {
  static const int firstSlots[9] = {1, 7, 13, 23, 29, 35, 41, 54, 60};
  double copy[65];
  for (int i = 0; i < 65; ++i) copy[i] = REC[i];
  for (int s : firstSlots) {
    REC[s + 1] = copy[s + 2];  // slot s+2 <- slot s+3 (1-based)
    REC[s + 2] = copy[s + 1];
  }
}

}  // namespace zelk
