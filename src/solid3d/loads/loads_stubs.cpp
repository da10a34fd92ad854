// Temporary definitions so that the driver links while the readers are built.
#include "solid3d/loads/loads.h"

namespace zelk {

void LOADPS3D() {}
void INPU3_V3D() {}
int INCREMV3D() { return 1; }
void ALOKAPRES_V3D() {}
void FACELOADONELEMENTS_EP() {}
void CHECK3_V3D() {}
void INPU2T_V3D() {}
void CHECKTV3D() {}
void ALLOCAUNO_V3D() {}
void INTERP_V3D(int&, double*, double*) {}
void LOADPRCSM(double, double, double, int&, double, int, int&, double) {}
void faceLoadConsistent(int, const double*, double, double*) {}

}  // namespace zelk
