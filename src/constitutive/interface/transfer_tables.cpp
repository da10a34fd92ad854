// Run switches and per-material tables of the constitutive library, and the
// fatigue hand-back to the driver.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/transfer.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Fatigue norms are indexed by increment: grow the table (keeping what it
// holds) when a later stage runs more increments than the first one.
void ensureFatigueSize(int n) {
  rt::Array<double>& a = cmod->NORMA_FAT_M;
  if (a.allocated() && static_cast<long>(a.size()) >= n) return;
  rt::Array<double> b;
  b.allocate(std::max(n, 0));
  if (a.allocated())
    for (long i = 1; i <= static_cast<long>(a.size()) && i <= n; ++i) b(i) = a(i);
  a = std::move(b);
}

}  // namespace

void IMPORTINFON1(int LARGE, int KLAR1, int KLAR2, int NMATS, int KRESL, double TOLER, double DTIME,
                  int IDINA, const rt::Array<int>& NFLUG, const rt::Array<int>& NMATX,
                  const rt::Array<int>& NCRIT, const rt::Array<int>& NCRIP, const rt::Array<int>& NTINT,
                  const rt::Array<int>& NHARD, const rt::Array<double>& PROPS, int ISTAGE, int IINCS,
                  int IITER, int ICYCL, double CYCNUM, double VOLEL, double TEMP,
                  const rt::Array<double>& XTEMPS, const rt::Array<double>& YDATAS, int NPT,
                  const rt::Array<double>& XEPS, const rt::Array<double>& YSIG, int JUMPCY, int LASTINC,
                  int ICYCST) {
  ConstMod& c = *cmod;
  c.LARGE = LARGE;
  c.KLAR1 = KLAR1;
  c.NLARG = KLAR2;
  c.NMAT = NMATS;
  c.KRESL = KRESL;
  if (!c.MATPROPS.allocated()) {
    const int n = std::max(NMATS, 0);
    rt::Array<int>* codes[] = {&c.NMATX_M, &c.FLXCRIT, &c.POTSCH, &c.TYPEFLUX, &c.INTSCH, &c.HARTYP};
    const rt::Array<int>* from[] = {&NMATX, &NCRIT, &NCRIP, &NFLUG, &NTINT, &NHARD};
    for (int k = 0; k < 6; ++k) {
      codes[k]->allocate(n);
      for (int i = 1; i <= n; ++i) (*codes[k])(i) = (*from[k])(i);
    }
    c.MATPROPS.allocate(100, n);
    c.AXISX.allocate(n, NPT);
    c.AXISY.allocate(n, NPT);
    if (ICYCL == 1) ensureFatigueSize(LASTINC);
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= 100; ++k) c.MATPROPS(k, i) = PROPS(i, k);
      for (int j = 1; j <= NPT; ++j) {
        c.AXISX(i, j) = XEPS(i, j);
        c.AXISY(i, j) = YSIG(i, j);
      }
      const double npts = c.MATPROPS(67, i);
      if (offReference(TEMP, c.MATPROPS(64, i)) && npts != 0.0) {
        const int np = static_cast<int>(npts);
        if (np < 2 || np > 20)
          ENDSERROR(" >>> TEMPERATURE TABLE NEEDS 2 TO 20 POINTS (MATERIAL, POINTS)", i, npts);
        if (c.MATPROPS(7, i) == 0.0)
          ENDSERROR(" >>> TEMPERATURE TABLE SCALES A ZERO SLOT 7 (MATERIAL)", i, 0.0);
        const double E = CAMBIOPORTEMP(TEMP, &XTEMPS(1, i), &YDATAS(1, i), np);
        const double ratio = E / c.MATPROPS(7, i);
        for (int slot : {10, 16, 9, 15}) c.MATPROPS(slot, i) *= ratio;
        c.MATPROPS(7, i) = E;
      }
    }
  }
  c.IERR_SP = 1;
  c.IERR_NT = 1;
  c.MSG_SP = rt::fpad("NO CONVERGENCE REACHED IN SP RoM", 64);
  c.MSG_NT = rt::fpad("NO CONVERGENCE REACHED IN NT RoM", 64);
  c.TOLER = TOLER;
  c.DTIME = DTIME;
  c.DYNAM = static_cast<double>(IDINA);
  if (ICYCL == 1) {
    c.ISTAGE = ISTAGE;
    c.ICYCL = 1;
    c.IINCS = IINCS;
    c.IITER = IITER;
    c.CYCNUM = CYCNUM;
    c.VOLEL = VOLEL;
    c.JMPOK = 1;
    c.JMPINC = ICYCST;
    ensureFatigueSize(std::max(LASTINC, IINCS));
    if (IINCS >= 1) c.NORMA_FAT_M(IINCS) = 0.0;
    if (IITER == 1) c.JUMPCY = JUMPCY;
  }
}

void EXPORTINFON1(int& JUMPCY, rt::Array<double>& NORMA_FAT, int& ICYCST, int LASTINC) {
  if (cmod->JMPOK == 0 && JUMPCY == 1) {
    ICYCST = cmod->JMPINC;
    JUMPCY = 0;
  }
  const long n =
      std::min<long>({LASTINC, static_cast<long>(NORMA_FAT.size()),
                      cmod->NORMA_FAT_M.allocated() ? static_cast<long>(cmod->NORMA_FAT_M.size()) : 0L});
  for (long i = 1; i <= n; ++i) NORMA_FAT(i) = cmod->NORMA_FAT_M(i);
}

}  // namespace zelk
