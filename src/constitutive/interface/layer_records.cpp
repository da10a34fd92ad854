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

  // The movers read and write the layer copies in place: each block of a
  // component is one contiguous record.
  for (int i = 1; i <= NC; ++i) {
    const int R = LOCMA(ICO, c.ILAY, i);
    if (MODE != 1) {
      gaussDb.base1(c.IELEM, IGAUS, R, 1, MODE, &vb1(1, 1, i));
      if (fatigue)
        for (int s = 1; s <= 8; ++s) c.VARFAT(s) = vb1(L1 - 8 + s, 1, i);
      gaussDb.base2(c.IELEM, IGAUS, R, 1, MODE, &vb2(1, 1, i));
      vb2(9, 1, i) = 1.0;
      gaussDb.base4(ICO, c.IDMATS(i, c.ILAY), MODE, &vb4(1, i));
    } else {
      double* own = &vb1(1, 2, i);
      if (fatigue) {
        // The fatigue counters go out with the record, not into the copy.
        std::copy_n(own, L1, rec.data());
        for (int s = 1; s <= 8; ++s) rec[L1 - 8 + s - 1] = c.VARFAT(s);
        own = rec.data();
      }
      gaussDb.base1(c.IELEM, IGAUS, R, 2, MODE, own);
      gaussDb.base2(c.IELEM, IGAUS, R, 2, MODE, &vb2(1, 2, i));
    }
  }
  const int L = NC + 1;
  for (int copy = 1; copy <= 2; ++copy) {
    std::fill_n(&vb1(1, copy, L), L1, 0.0);
    std::fill_n(&vb2(1, copy, L), LI, 0.0);
    vb2(9, copy, L) = 1.0;
  }
  std::fill_n(&vb4(1, L), L4, 0.0);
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
