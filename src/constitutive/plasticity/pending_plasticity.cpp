// Routines of the plasticity and damage family not yet part of this build.
// Each ends the run with a message naming it; delete an entry when its
// routine lands.
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/plasticity/plasticity.h"
#include "runtime/stop.h"

namespace zelk {

namespace {

[[noreturn]] void notBuilt(const char* name) {
  const std::string msg = std::string(" >>> ") + name + " IS NOT AVAILABLE IN THIS BUILD";
  writeErrMsg(msg, cmod.IELEM, cmod.IGAUS);
  rt::stop(1, msg);
}

}  // namespace

void DAVARI(const double*, double, double, double, double, double, double&, double&) { notBuilt("DAVARI"); }
void DECAPA(double, double, double, double, double, double, double, double&, double&, double&, double&) {
  notBuilt("DECAPA");
}
void DAEQUI(double, double, double, double&) { notBuilt("DAEQUI"); }
void DACURV(double, double, double, int, int, double&, double&) { notBuilt("DACURV"); }
void DAEQF1(double, double, double, int, double&, double&) { notBuilt("DAEQF1"); }
void DAEQF2(double, double, double&, double&) { notBuilt("DAEQF2"); }
void DARIGI(const double*, double, double, const double*, const double*, const double*, const double*,
            const double*, double*) {
  notBuilt("DARIGI");
}
void DARINU(const double*, const double*, double, double, const double*, const double*, const double*,
            const double*, double*) {
  notBuilt("DARINU");
}
void DTEN(double&, double&, double, double, double, double&, double&) { notBuilt("DTEN"); }
void DCOM(double&, double&, double, double, double, double&, double&) { notBuilt("DCOM"); }
void RFATIGA(double, double&, int&) { notBuilt("RFATIGA"); }
void STRFAT_L(double, double&) { notBuilt("STRFAT_L"); }

}  // namespace zelk
