#include "core/run/accelerogram.h"

#include "core/run/free_read.h"
#include "core/run/model_arrays.h"

namespace zelk {

void readAccelerogramPoints(int npts, double scale, const std::string& what) {
  {
    FreeRead r(16, what);
    for (int i = 1; i <= npts; ++i) {
      mdl.TC(i) = r.real();
      mdl.ACC(i, 1) = r.real();
      mdl.ACC(i, 2) = r.real();
    }
  }
  for (int i = 1; i <= npts; ++i) {
    mdl.ACC(i, 1) *= scale;
    mdl.ACC(i, 2) *= scale;
  }
}

}  // namespace zelk
