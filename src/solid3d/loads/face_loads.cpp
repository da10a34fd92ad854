// Face-pressure records of a stage: each pressure becomes the consistent
// nodal forces of the loaded face, added to the element's reference load.
#include <cmath>
#include <string>

#include "core/control.h"
#include "core/free_read.h"
#include "core/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solid3d/database/database3d.h"
#include "solid3d/loads/loads.h"

namespace zelk {

void FACELOADONELEMENTS_EP() {
  rt::writeList(0, {"  + Start - Reading Load Data On Element Face"});
  const int NFL = FreeRead(1, "face-load count" + stageText()).integer();
  rt::writeRecord(2, "     TOTAL ELEMENT LOADED =" + rt::fmtI(NFL, 5));
  rt::writeRecord(2, "     LIST OF ELEMENT LOADED AND ITS VAL.");
  for (int f = 1; f <= NFL; ++f) {
    const std::string rec = " of loaded face " + std::to_string(f) + stageText();
    const int ie = FreeRead(1, "element" + rec).integer();
    if (ie < 1 || ie > ctl->NELEM)
      rt::ioError(1, "element " + std::to_string(ie) + " outside 1.." + std::to_string(ctl->NELEM) + rec);
    // The face kind is the loaded element's own, not the model's.
    const int nnode = mdl.VARELEM(5, ie);
    const int ncorner = (nnode == 4 || nnode == 10) ? 3 : 4;
    int nodeface[4] = {0, 0, 0, 0};
    {
      FreeRead r(1, "face nodes" + rec);
      for (int k = 0; k < ncorner; ++k) r.need(nodeface[k]);
    }
    const double P = FreeRead(1, "pressure" + rec).real();

    BASE5O_V3D(ie);
    int corner[4] = {0, 0, 0, 0};
    for (int k = 0; k < ncorner; ++k) {
      const int N = nodeface[k];
      if (N >= 1 && N <= ctl->NPOIN) {
        const int n = mdl.LPNTN(N);
        for (int j = 1; j <= ctl->NNODE; ++j)
          if (std::abs(elm->LNODS(j)) == n) {
            corner[k] = j;
            break;
          }
      }
    }
    int face[8];
    const int nface = faceLocalNodes(ctl->NNODE, corner, ncorner, face);
    if (nface == 0) {
      std::string list;
      for (int k = 0; k < ncorner; ++k) list.append(1, ' ').append(std::to_string(nodeface[k]));
      rt::ioError(1, "element " + std::to_string(ie) + " has no face with the nodes" + list + rec);
    }
    double xyz[24], force[24];
    for (int k = 0; k < nface; ++k) {
      const int input = mdl.LPNINV(std::abs(elm->LNODS(face[k])));
      for (int m = 0; m < 3; ++m) xyz[3 * k + m] = mdl.COORD(m + 1, input), force[3 * k + m] = 0.0;
    }
    faceLoadConsistent(nface, xyz, P, force);
    for (int k = 0; k < nface; ++k)
      for (int m = 1; m <= 3; ++m) elm->RLOAD(3 * (face[k] - 1) + m, 1) += force[3 * k + m - 1];
    BASE5I_V3D(ie);
  }
  rt::writeRecord(0, "+  + Successfully Read Load Data On Element Face");
}

}  // namespace zelk
