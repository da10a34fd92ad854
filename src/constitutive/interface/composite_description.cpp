// Composite description of the Gauss point in hand, copied from the model
// arrays into CONSTMOD and released after the point.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/transfer.h"
#include "runtime/text.h"

namespace zelk {

// Opens and closes a Gauss point in cmod. IMPORTINFON2 copies the whole composite description,
// turning composite-first tables into arrays for the one composite ICO. describeNextPoint renews
// only what changes between points of the same element and relies on the rest of the last import.
// POINT_OPEN ties them together: either opener reports an error unless DEALLOCTRANSFERDATA has
// closed the point before.
void IMPORTINFON2(int IELEM, int IGAUS, const int* VARELEM, double FRACL, int ICO, int NMATC, int NMATS,
                  int MLAYR, int NSTR, const int* LAYOUT, const rt::Array<int>& NULAY,
                  const rt::Array<int>& NUCOMF, const rt::Array<std::string>& TYLAY,
                  const rt::Array<double>& PVLAY, const rt::Array<double>& PARTV, const rt::Array<int>& LCPRO,
                  const double* EAEULER, const rt::Array<double>& LAEULER, const rt::Array<double>& MAEULER,
                  const rt::Array<int>& SPDFLAG, const rt::Array<int>& FLAGANI, int NELEM,
                  const rt::Array<double>& PV, int IPRES, const rt::Array<double>& NTDATA) {
  ConstMod& c = *cmod;
  if (c.POINT_OPEN) ENDSERROR(" >>> TRANSFER DATA OF THE PREVIOUS POINT NOT RELEASED", IELEM, IGAUS);
  // Indices that come from the data file are checked before they address tables.
  if (ICO < 1 || ICO > NMATC) ENDSERROR(" >>> COMPOSITE NUMBER OF THE ELEMENT OUT OF RANGE", ICO, NMATC);
  c.POINT_OPEN = true;
  c.IELEM = IELEM;
  c.IGAUS = IGAUS;
  c.FRACL = FRACL;
  c.ELVAR.allocate(7);
  for (int i = 1; i <= 7; ++i) c.ELVAR(i) = VARELEM[i - 1];
  c.NTYPEL = c.ELVAR(3);

  // A negative layer count becomes zero, and the layer loops below then do nothing.
  const int NLAY = std::max(NULAY(ICO), 0);
  if (NLAY > MLAYR) ENDSERROR(" >>> LAYER COUNT OF THE COMPOSITE OUT OF RANGE", NLAY, MLAYR);
  c.NLAYR = NLAY;
  c.NUMATS.allocate(NLAY);
  int MAXC = 0;
  for (int k = 1; k <= NLAY; ++k) {
    c.NUMATS(k) = NUCOMF(ICO, k);
    // The component tables hold NMATS + 2 entries: an "NT" layer of three
    // materials has five components.
    if (c.NUMATS(k) < 0 || c.NUMATS(k) > NMATS + 2)
      ENDSERROR(" >>> COMPONENT COUNT OF A LAYER OUT OF RANGE", c.NUMATS(k), NMATS + 2);
    MAXC = std::max(MAXC, c.NUMATS(k));
  }
  c.TYPELAY.allocate(NLAY);
  c.VOLFLAY.allocate(NLAY);
  c.VOLFMAT.allocate(c.NMAT, NLAY);
  for (int k = 1; k <= NLAY; ++k) {
    c.TYPELAY(k) = rt::fpad(TYLAY(ICO, k), 4);
    c.VOLFLAY(k) = PVLAY(ICO, k);
    // An "NT" layer has fractions for its three materials only, though NUMATS may be 5. With NMATS
    // = NMAT = 3, such a layer passes both checks, while another layer type with 4 components
    // passes the first (limit 5) and is caught here (limit 3).
    const int n = rt::feq(c.TYPELAY(k), "NT") ? 3 : c.NUMATS(k);
    if (n > std::min(NMATS, c.NMAT)) ENDSERROR(" >>> COMPONENT COUNT OF A LAYER OUT OF RANGE", n, NMATS);
    for (int m = 1; m <= n; ++m) c.VOLFMAT(m, k) = PARTV(ICO, k, m);
  }
  // MAXC is the largest component count of the layers; a layer with fewer components fills only
  // its first NUMATS(k) rows.
  c.IDMATS.allocate(MAXC, NLAY);
  for (int k = 1; k <= NLAY; ++k)
    for (int m = 1; m <= c.NUMATS(k); ++m) {
      const int id = LCPRO(ICO, k, m);
      if (id < 1 || id > NMATS) ENDSERROR(" >>> MATERIAL OF A LAYER COMPONENT OUT OF RANGE", id, NMATS);
      c.IDMATS(m, k) = id;
    }
  c.ELEMAEULER.allocate(3);
  for (int j = 1; j <= 3; ++j) c.ELEMAEULER(j) = EAEULER[j - 1];
  c.LAYAEULER.allocate(3, NLAY);
  for (int k = 1; k <= NLAY; ++k)
    for (int j = 1; j <= 3; ++j) c.LAYAEULER(j, k) = LAEULER(ICO, k, j);
  // The angle index comes first so that the three angles of a material lie together: DECOMP,
  // RECOMP and OBCTAN pass the address of the first one as a vector.
  c.MATAEULER.allocate(3, NMATS);
  for (int m = 1; m <= NMATS; ++m)
    for (int j = 1; j <= 3; ++j) c.MATAEULER(j, m) = MAEULER(j, m);
  c.SPCOMP.allocate(NSTR, NLAY);
  for (int k = 1; k <= NLAY; ++k)
    for (int j = 1; j <= NSTR; ++j) c.SPCOMP(j, k) = SPDFLAG(ICO, k, j);
  c.NTDATOS.allocate(3, NLAY);
  for (int k = 1; k <= NLAY; ++k)
    for (int j = 1; j <= 3; ++j) c.NTDATOS(j, k) = NTDATA(j, k, ICO);
  // Copied once and then kept, so later changes in FLAGANI are not picked up while the table stays
  // allocated.
  if (!c.MATFLAGANI.allocated()) {
    c.MATFLAGANI.allocate(2, NMATS);
    for (int m = 1; m <= NMATS; ++m)
      for (int j = 1; j <= 2; ++j) c.MATFLAGANI(j, m) = FLAGANI(j, m);
  }
  // The source is contiguous but the target has a gap: entries 0..12 go to positions 1..13 and
  // entries 13..32 to positions 20..39. Entry 16, for example, lands in position 23, the length of
  // INTVAR, so this copy must precede the allocation below.
  for (int p = 0; p < 13; ++p) c.LAYOUT[1 + p] = LAYOUT[p];
  for (int p = 13; p < 33; ++p) c.LAYOUT[20 + (p - 13)] = LAYOUT[p];
  c.INTVAR.allocate(c.LAYOUT[23]);
  c.NINTV = c.LAYOUT[21];
  c.LTANG = c.LAYOUT[39];
  if (IPRES == 1) {
    if (IELEM < 1 || IELEM > NELEM)
      ENDSERROR(" >>> ELEMENT NUMBER OUT OF RANGE OF THE PRESSURES", IELEM, NELEM);
    c.PRESEL = PV(IELEM);
  }
  if (c.ICYCL == 1) c.VARFAT.allocate(8);
}

// Needs an earlier IMPORTINFON2 for the same element, because LAYOUT and IELEM are taken from cmod
// as that call left them.
void describeNextPoint(int IGAUS, const rt::Array<double>& PV, int IPRES) {
  ConstMod& c = *cmod;
  if (c.POINT_OPEN) ENDSERROR(" >>> TRANSFER DATA OF THE PREVIOUS POINT NOT RELEASED", c.IELEM, IGAUS);
  c.POINT_OPEN = true;
  c.IGAUS = IGAUS;
  c.INTVAR.allocate(c.LAYOUT[23]);
  if (IPRES == 1) c.PRESEL = PV(c.IELEM);
  if (c.ICYCL == 1) c.VARFAT.allocate(8);
}

void DEALLOCTRANSFERDATA() {
  // Storage is kept for the next point; only the "allocated" state ends.
  cmod->POINT_OPEN = false;
}

}  // namespace zelk
