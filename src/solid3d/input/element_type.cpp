// Counts of the current element from its type, and its one-dimensional,
// triangle or tetrahedron integration rule.
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"
#include "solid3d/input/input3d.h"

namespace zelk {

// Turns the current element's type, node count and NGAUS into its other counts, then fills POSGP
// and WEIGP with the rule that NINTE picks. TYPEV3D goes first, since INPUV3D hands the NGAUP it
// sets to INTEGR3D. A type, rule or point count with no branch leaves the earlier values in place.
void TYPEV3D() {
  if (ctl->NTYPE == 6 || ctl->NTYPE == 8) {
    ctl->NSTRE = 6;
    ctl->NSTR1 = 6;
    ctl->NDOFN = 3;
    ctl->NGAUP = ctl->NGAUS;
    ctl->NGAUY = ctl->NNODE == 4 ? 1 : ctl->NGAUS;
    ctl->NGAUX = ctl->NNODE == 4 ? 1 : ctl->NGAUS;
  } else if (ctl->NTYPE == 30) {
    ctl->NSTRE = 2;
    ctl->NSTR1 = 2;
    ctl->NDOFN = 1;
    ctl->NGAUP = ctl->NGAUS;
    ctl->NGAUY = ctl->NGAUS;
    ctl->NGAUX = 1;
  }
  ctl->NEVAB = ctl->NDOFN * ctl->NNODE;
}

void INTEGR3D(int NGAUT) {
  double* p = elm->POSGP.data();
  double* w = elm->WEIGP.data();
  const double third1 = static_cast<double>(1.0f / 3.0f);  // single-precision 1/3 widened
  const double sixth = 1.0 / 6.0;
  auto centroidTet = [&] {
    // Each coordinate of the unit tetrahedron's centroid is 1/4, and its volume is 1/6.
    p[0] = 0.25;
    w[0] = sixth;
  };
  auto centroidTri = [&] {
    p[0] = third1;
    w[0] = 0.5;
  };
  const int ni = ctl->NINTE;
  if (ni >= 1 && ni <= 3) {
    if (NGAUT == 1) {
      centroidTet();
    } else if (NGAUT == 2) {
      // NINTE 1 takes Gauss points; 2 and 3 take points that include the ends -1 and 1. Either way
      // the weights add up to 2, the length of the interval.
      if (ni == 1) {
        p[0] = -0.5773502691896258;
        p[1] = 0.5773502691896258;
      } else {
        p[0] = -1.0;
        p[1] = 1.0;
      }
      w[0] = w[1] = 1.0;
    } else if (NGAUT == 3) {
      if (ni == 1) {
        p[0] = -0.7745966692414834;
        p[1] = 0.0;
        p[2] = 0.7745966692414834;
        w[0] = w[2] = 5.0 / 9.0;
        w[1] = 8.0 / 9.0;
      } else {
        p[0] = -1.0;
        p[1] = 0.0;
        p[2] = 1.0;
        w[0] = w[2] = 1.0 / 3.0;
        w[1] = 4.0 / 3.0;
      }
    }
  } else if (ni == 4) {
    if (NGAUT == 1) {
      centroidTri();
    } else if (NGAUT == 2 || NGAUT == 3) {
      // Asking for two points also gives three; their weights add up to 0.5, the area of the unit
      // triangle.
      p[0] = sixth;
      p[1] = 2.0 / 3.0;
      p[2] = sixth;
      w[0] = w[1] = w[2] = sixth;
    }
  } else if (ni == 5) {
    if (ctl->NTYPE == 1) {
      centroidTet();
    } else if (NGAUT == 1) {
      centroidTri();
    } else if (NGAUT == 2 || NGAUT == 3) {
      p[0] = 0.5;
      p[1] = 0.5;
      p[2] = 0.0;
      w[0] = w[1] = w[2] = sixth;
    }
  }
}

}  // namespace zelk
