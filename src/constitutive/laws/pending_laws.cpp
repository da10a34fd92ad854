// Laws selectable by number but not part of this build yet. Each entry ends
// the run with a message naming the law; delete an entry when its law lands.
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "runtime/stop.h"

namespace zelk {

void LAWNOTBUILT(int LAW) {
  const std::string msg = " >>> CONSTITUTIVE LAW " + std::to_string(LAW) + " IS NOT AVAILABLE IN THIS BUILD";
  writeErrMsg(msg, cmod.IELEM, cmod.IGAUS);
  rt::stop(1, msg);
}

void ECUAC(double*, double*, double*, double*, double*, double&, double&, double*, double*, double*, double*,
           double&, double&, double&, double*, double*, double&) {
  LAWNOTBUILT(3);
}
void VISCOE(double*, double*, double*, double*, double&, double&, double&, double*) { LAWNOTBUILT(6); }
void VISCOK(double*, double*, double*, double*, double&, double&, double*, double&, double&) {
  LAWNOTBUILT(7);
}
void ECUAD(double*, double*, double*, double&, double&, double*, double*, double*, double*, double&, double&,
           double*, double*, double&) {
  LAWNOTBUILT(8);
}
void ECUAE(double*, double*, double*, double&, double&, double*, double*, double*, double*, double&, double&,
           double*, double*, double&) {
  LAWNOTBUILT(9);
}
void ECUAF(double*, double*, double*, double&, double&, double*, double*, double*, double*, double&, double&,
           double*, double*, double&) {
  LAWNOTBUILT(10);
}
void ECUAG(double*, double*, double*, double*, double&, double&, double*, double*, double*, double*, double&,
           double&, double&, double*) {
  LAWNOTBUILT(12);
}
void ECUAH(double*, double*, double*, double*, double&, double&, double*, double*, double*, double*, double*,
           double&, double&, double&, double*) {
  LAWNOTBUILT(13);
}
void OGDENIZQ(double*, double&, double*, double*, double&) { LAWNOTBUILT(17); }
void DEGRA18(double*, double*, double&, double&, double&, double&, double&, double*, double&) {
  LAWNOTBUILT(18);
}
void DEGRAC(double*, double*, double*, double&, double&, double&, double&, double&, double*, double&) {
  LAWNOTBUILT(19);
}
void MICROA(double*, double*, double&, int&) { LAWNOTBUILT(20); }
void ECUAK(double*, double&, double*, double*, double*, double&) { LAWNOTBUILT(22); }

}  // namespace zelk
