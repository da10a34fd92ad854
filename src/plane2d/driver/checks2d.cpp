#include "plane2d/driver/checks2d.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/model_arrays.h"
#include "core/runend.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr const char* kChkcon = "  >>>> DETENIDO EN LA RUTINA CHKCON";
constexpr const char* kCheck1 = "  >>>> DETENIDO EN LA RUTINA CHECK1";
constexpr const char* kCheck2 = "  >>>> DETENIDO EN LA RUTINA CHECK2";

// Every node entry of every element made non-negative again.
void clearMarks() {
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    for (int i = 1; i <= ctl->NNODE; ++i) elm->LNODS(i) = std::abs(elm->LNODS(i));
    BASE5I_V2D(ie);
  }
}

}  // namespace

void CHKCON_V2D() {
  if (ctl->NPOIN <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON_V2D, NUMERO DE PUNTOS MENOR O IGUAL 0", 0, 0);
  if (ctl->NINCM <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1", 0, 0);
  if (ctl->NELEM <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO", ctl->NELEM, 1);
  if (ctl->NMATC <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO", ctl->NMATC, 1);
  if (ctl->NMATS <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", ctl->NMATS, 1);
  if (ctl->NMATC > ctl->NELEM)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, NUMERO DE MAT. COMP.< 0 O > NELEM", 0, 0);
  if (rt::startsWith(ctl->RESTART, "START2"))
    check2D("  >>>> DETENIDO EN LA RUTINA VER2D", "*** DIAGNOSTICO DE VER2D, START2 NO APLICA", 0, 0);
}

void CHECK1_V2D() {
  if (static_cast<long>(ctl->NELEM) * ctl->NNODE < ctl->NPOIN)
    check2D(kCheck1, "*** DIAGNOSTICO DE CHECK1, SIN CONGRUENCIA ENTRE NPOIN Y NELEM", 0, 0);
  if (ctl->NTYPE <= 0 || ctl->NTYPE > 6)
    check2D(kCheck1, "*** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO", 0, 0);
  if (ctl->NNODE > 8)
    check2D(kCheck1, "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO", 0, 0);
  if (ctl->NGAUS > 3) check2D(kCheck1, "*** DIAG. DE CHECK1, MAXIMO CUADRATURA SUPERADA", 0, 0);
  // No Gauss point: the element would add nothing and its records would be
  // missing from the point databases.
  if (ctl->NGAUS <= 0) check2D(kCheck1, "*** DIAG. DE CHECK1, CUADRATURA SIN PUNTOS", ctl->NGAUS, 0);
  // A rule code without a table leaves the Gauss table of the element before.
  if (ctl->NINTE < 1 || ctl->NINTE > 5)
    check2D(kCheck1, "*** DIAG. DE CHECK1, REGLA DE INTEGRACION INEXISTENTE", ctl->NINTE, 0);
}

void CHECK2_V2D() {
  std::array<int, 21> count{};  // codes 15..20
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    c2d.NDFRON = 0;
    BASE5I_V2D(ie);
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    if (m2d.MATNO(1) <= 0 || m2d.MATNO(1) > ctl->NMATC)
      check2D(kCheck2, "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC", ctl->NELEM, m2d.MATNO(1));
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    for (int i = 1; i <= ctl->NNODE; ++i) {
      if (elm->LNODS(i) == 0) ++count[15];
      if (std::abs(elm->LNODS(i)) > ctl->NPOIN) ++count[16];
    }
  }
  if (ctl->NSOLV == 1) {
    // Front analysis in one pass over the elements: the first and last
    // element naming each node (and repeated names within one element).
    const int np = ctl->NPOIN;
    std::vector<int> first(static_cast<std::size_t>(np) + 1, 0), last(first), seenIn(first);
    std::vector<int> ndofn(static_cast<std::size_t>(ctl->NELEM) + 2, 0), delta(ndofn);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      ndofn[ie] = ctl->NDOFN;
      for (int i = 1; i <= ctl->NNODE; ++i) {
        const int n = std::abs(elm->LNODS(i));
        if (n < 1 || n > np) continue;
        if (seenIn[n] == ie) ++count[17];
        seenIn[n] = ie;
        if (first[n] == 0) first[n] = ie;
        last[n] = ie;
      }
    }
    for (int n = 1; n <= np; ++n) {
      if (last[n] == 0) {
        rt::write(2, "(/,' CONTROLE POR QUE EL NODO',I4,' NO APARECE NUNCA')", {n});
        ++count[18];
        if (std::abs(mdl.COORD(n, 1)) + std::abs(mdl.COORD(n, 2)) != 0.0) ++count[19];
        continue;
      }
      delta[first[n]] += ndofn[first[n]];
      if (last[n] < ctl->NELEM) delta[last[n] + 1] -= ndofn[last[n] + 1];
    }
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      c2d.NDFRON = delta[ie];
      BASE5I_V2D(ie);
    }
    int front = 0;
    c2d.MFRON = 0;
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      front += c2d.NDFRON;
      c2d.MFRON = std::max(c2d.MFRON, front);
    }
    c2d.NFRON = 0;
    rt::write(2, "(/,/,' MAXIMO ANCHO DE FRENTE ENCONTRADO = ',I5)", {c2d.MFRON});
    if (c2d.MFRON > c2d.MFRONT) count[20] = 1;
    clearMarks();
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    const bool tri = (ctl->NNODE == 3 || ctl->NNODE == 6) && ctl->NTYPE != 1 && ctl->NTYPE != 2;
    if (!tri) continue;
    if (ctl->NINTE != 4 && ctl->NINTE != 5)
      check2D(kCheck2, "*** DIAG. DE CHECK2, EL. TRIANGULARES: CUADRAT RADAU o COWPER", 0, 0);
    // The triangle rules have one or three points: two would use two of the
    // three weights, which then sum to 1/3 instead of 1/2.
    if (ctl->NGAUS == 2)
      check2D(kCheck2, "*** DIAG. DE CHECK2, EL. TRIANGULARES: 1 O 3 PUNTOS DE GAUSS", ie, ctl->NGAUS);
  }
  bool any = false;
  for (int code = 15; code <= 20; ++code) {
    if (count[code] == 0) continue;
    any = true;
    rt::write(2, "(/,/,' *** DIAGNOSTICO DE CHECK2, ERROR',I3,6X,'ASOCIADO','  CON EL NUMERO',I5)",
              {code, count[code]});
  }
  if (any) {
    ECHO_V2D();
    stop2D(kCheck2, 0.0, 0.0);
  }
}

void CHECK3_V2D() {
  int c21 = 0, c23 = 0, c25 = 0;
  const int nr = ctl->NFIXN;
  if ((nr <= 0 || nr > ctl->NPOIN) && ctl->NTYPE < 6) c21 = 1;
  std::vector<int> internal(static_cast<std::size_t>(std::max(nr, 0)) + 1, 0);
  for (int i = 1; i <= nr; ++i) {
    const int n = mdl.NOFIXM(i);
    const int p = n >= 1 && n <= ctl->NPOIN ? mdl.LPNTN(n) : 0;
    if (p < 1 || p > ctl->NPOIN) {
      ++c23;
      continue;
    }
    internal[i] = p;
    for (int k = 1; k < i; ++k)
      if (internal[k] == p) ++c25;
  }
  clearMarks();
  bool any = false;
  for (auto [code, cnt] : {std::pair{21, c21}, std::pair{23, c23}, std::pair{25, c25}}) {
    if (cnt == 0) continue;
    any = true;
    rt::write(2, "(/,/,' *** DIAGNOSTIGO DE CHECK3, ERROR',I3,6X,'ASOCIADO',' CON EL NUMERO',I5)",
              {code, cnt});
  }
  if (any) {
    ECHO_V2D();
    stop2D("  >>>> DETENIDO EN LA RUTINA CHECK3", 0.0, 0.0);
  }
}

void CHECKT_V2D() {
  // The checks of CHECK3_V2D on the prescribed temperatures. The fault is
  // named, with its node, in the listing and on standard error.
  std::string why;
  const int nr = ctl->NFIXT;
  if ((nr <= 0 || nr > ctl->NPOIN) && ctl->NTYPE < 6)
    why = "THERMAL RESTRAINED-NODE COUNT " + std::to_string(nr) + " OUTSIDE 1..NPOIN";
  std::vector<int> internal(static_cast<std::size_t>(std::max(nr, 0)) + 1, 0);
  for (int i = 1; i <= nr && why.empty(); ++i) {
    const int n = mdl.NOFIXT(i);
    const int p = n >= 1 && n <= ctl->NPOIN ? mdl.LPNTN(n) : 0;
    if (p < 1 || p > ctl->NPOIN) {
      why = "THERMAL RESTRAINED NODE " + std::to_string(n) + " OUTSIDE THE MESH";
      break;
    }
    internal[i] = p;
    for (int k = 1; k < i; ++k)
      if (internal[k] == p) why = "THERMAL RESTRAINED NODE " + std::to_string(n) + " GIVEN MORE THAN ONCE";
  }
  clearMarks();
  if (why.empty()) return;
  rt::writeRecord(2, " *** DIAGNOSTICO DE CHECKT: " + why);
  ECHO_V2D();
  const std::string stop = "  >>>> DETENIDO EN LA RUTINA CHECKT";
  ctl->STOP_TEXT = rt::fpad(stop, 64);
  runEnd3DSaying(0.0, 0.0, ctl->STOP_TEXT, stop + ": " + why);
}

}  // namespace zelk
