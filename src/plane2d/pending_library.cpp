// Stand-ins for the plane element library, laws, mixing and result output:
// each ends the run naming the routine that is not written yet, so that no
// analysis goes on as if it had been called.
#include <string>

#include "plane2d/driver/runend2d.h"
#include "plane2d/pending2d.h"

namespace zelk {

namespace {

[[noreturn]] void missing(const char* name) {
  stop2D(std::string("ROUTINE NOT AVAILABLE YET: ") + name, 0.0, 0.0);
}

}  // namespace

void GEOMESH(int) {
  // Marks the Gauss-point sets of the result file; without the result output
  // there is nothing to mark, and the reader must go on.
}
void GEOPOST_V2D() { missing("GEOPOST_V2D"); }
void OUTPUT_V2D(int) { missing("OUTPUT_V2D"); }
void OUTCU_V2D() { missing("OUTCU_V2D"); }
void MENERG_V2D() { missing("MENERG_V2D"); }
void DAMAGE_V2D() { missing("DAMAGE_V2D"); }
void POSPRO_V2D(int) { missing("POSPRO_V2D"); }
void REOPENPOST_V2D(int, double) { missing("REOPENPOST_V2D"); }
void RESIDU_V2D() { missing("RESIDU_V2D"); }
void REACT_V2D() { missing("REACT_V2D"); }
void EQFOR0_V2D() { missing("EQFOR0_V2D"); }
void EQFOR1_V2D() { missing("EQFOR1_V2D"); }
void FMASIC_V2D() { missing("FMASIC_V2D"); }
void ELEMENT_MATRICES_V2D(int) { missing("RIGI_V2D"); }
void SFR2D(double, double) { missing("SFR2D"); }
void JACOB2D(double&) { missing("JACOB2D"); }
void SFR1D_V2D(double) { missing("SFR1D_V2D"); }
void JACOB1D_V2D(double&) { missing("JACOB1D_V2D"); }

}  // namespace zelk
