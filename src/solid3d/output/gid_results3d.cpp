// GiD results of a converged 3D increment: displacements, pressure,
// stresses, strains, plastic strains and internal variables, with one
// result per layer component of every composite on request.
#include <array>
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "post/gidpost.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/multiscale/multiscale.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

constexpr std::size_t kLayerNameLength = 70;

GiDFile resultFile() { return GiDFile{ctl->IGIDRES}; }

// The phase is tested against the bounds of ACTIV before it is used as an index; an element whose
// phase is out of range counts as inactive.
bool active(int e) {
  const int phase = mdl.VARELEM(VE_NFASE, e);
  return phase >= 1 && phase <= mdl.ACTIV.extent(1) && mdl.ACTIV(phase) != 0;
}

// Reads the element's own table entries, so the element need not be loaded first with BASE5O_V3D.
int pointsOf(int e) { return gaussPointCount(mdl.VARELEM(VE_NNODE, e), mdl.VARELEM(VE_NGAUS, e)); }

bool isNT(int c, int l) { return rt::feq(mdl.TYLAY(c, l), "NT"); }

// Entry 0 of MATNAME is never used, and a number outside the table gives an empty name instead of
// a bad read. The view points into MATNAME.
std::string_view materialName(int c, int l, int k) {
  const int m = mdl.LCPRO(c, l, k);
  return (m >= 1 && m < static_cast<int>(mdl.MATNAME.size())) ? std::string_view(mdl.MATNAME[m])
                                                              : std::string_view();
}

// Layer results are named in a 70-character text: longer names are cut.
std::string cut70(std::string s) {
  if (s.size() > kLayerNameLength) s.resize(kLayerNameLength);
  return s;
}

// Tells postTensor which switch to read, where the six values start in the record and how they
// rotate, so that stresses and both strains share one loop.
struct TensorKind {
  const char* name;
  std::array<std::string_view, 6> comps;
  int sw;      // IPOST3D entry
  int offset;  // slot before the vector in the database-1 record
  int form;    // ROTV form: 2 stress, 1 strain
};

// Writes one tensor result for the composite as a whole, then, if NOUTP(3) is 1, one more for each
// component of each layer. Every header opened is closed by endResult, even when no element of the
// composite is active.
void postTensor(int IBASE, std::string_view GAUSNAM, const TensorKind& k) {
  const GiDFile fd = resultFile();
  const int sw = db3d.IPOST3D(k.sw);
  const double step = ctl->TREAL;
  const std::span<const std::string_view> comps(k.comps);
  double v[6];
  auto writePoint = [&](int e) {
    // Copying into v lets the rotation work without changing the record buffer, which BASE1_V3D
    // must have filled for this point beforehand.
    const double* rec = &vb3d->VB1_V3D(k.offset + 1);
    for (int i = 0; i < 6; ++i) v[i] = rec[i];
  };

  GID_FBEGINRESULTHEADER(fd, k.name, "MECHANICAL", step, GID_MATRIX, GID_ONGAUSSPOINTS, GAUSNAM);
  GID_FRESULTCOMPONENTS(fd, 6, comps);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    if (!active(e)) continue;
    // The element record is loaded only for switch value 2, because only the rotation needs
    // EAEULER.
    if (sw == 2) BASE5O_V3D(e);
    const double* a = &elm->EAEULER(1);
    // Angles that are practically zero skip the rotation: three values of 0.00001 give a squared
    // sum of 3e-10, below the 1e-9 limit.
    const bool rotate = sw == 2 && a[0] * a[0] + a[1] * a[1] + a[2] * a[2] > rt::f32(1.0E-9);
    for (int g = 1; g <= pointsOf(e); ++g) {
      BASE1_V3D(e, g, 0, IBASE, 2);
      writePoint(e);
      if (rotate) ROTV(v, a, 6, 1, k.form);
      // Records hold xx, yy, xy, zz, xz, yz, while the result wants xx, yy, zz, xy, xz, yz; hence
      // v[3] is passed before v[2].
      gid::write3DMatrix(fd, e, v[0], v[1], v[3], v[2], v[4], v[5]);
    }
  }
  gid::endResult(fd);

  if (mdl.NOUTP(3) != 1) return;
  for (int c = 1; c <= ctl->NMATC; ++c) {
    for (int l = 1; l <= mdl.NULAY(c); ++l) {
      for (int kc = 1; kc <= mdl.NUCOMF(c, l); ++kc) {
        std::string name = std::string(k.name) + twoDigits(c) + "//Layer" + twoDigits(l) + "//";
        const std::string_view mat = materialName(c, l, kc);
        // In an NT layer the first component keeps the bare material name, components 2 and 3 get
        // "-Parallel" and later ones "-Series".
        if (!isNT(c, l) || kc == 1)
          name += mat;  // trailing blanks are trimmed by the binding
        else
          name += std::string(rt::rtrim(mat)) + (kc <= 3 ? "-Parallel" : "-Series");
        GID_FBEGINRESULTHEADER(fd, cut70(name), "MECHANICAL", step, GID_MATRIX, GID_ONGAUSSPOINTS, GAUSNAM);
        GID_FRESULTCOMPONENTS(fd, 6, comps);
        for (int j = 1; j <= mdl.ELECOMT(c); ++j) {
          const int e = mdl.ELECOM(c, j);
          if (!active(e)) continue;
          for (int g = 1; g <= pointsOf(e); ++g) {
            // LOCMA turns composite, layer and component into the record selector, where 0 would
            // be the composite itself. These values are written in their stored axes, with no
            // rotation even for switch value 2.
            BASE1_V3D(e, g, mdl.LOCMA(c, l, kc), IBASE, 2);
            writePoint(e);
            gid::write3DMatrix(fd, e, v[0], v[1], v[3], v[2], v[4], v[5]);
          }
        }
        gid::endResult(fd);
      }
    }
  }
}

}  // namespace

// 7 gives "07". Numbers that do not fit two digits give "**", so composites above 99 share the
// same text in their result names.
std::string twoDigits(int n) {
  if (n < 0 || n > 99) return "**";
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

void GID_POST_DISP() {
  const GiDFile fd = resultFile();
  GID_FBEGINRESULTHEADER(fd, "DISPLACEMENTS", "DISPLACEMENTS", ctl->TREAL, GID_VECTOR, GID_ONNODES,
                         GID_NULL_NAME);
  GID_FRESULTCOMPONENTS(fd, 3, {"Dx", "Dy", "Dz"});
  gid::resultValues(fd);
  for (int i = 1; i <= ctl->NPOIN; ++i) {
    BASE6O_V3D(mdl.LPNTN(i));
    // BASE6O_V3D must run first: LASTEQ is the node's last equation, so with LASTEQ 12 and NDOFNP
    // 3 its values start at 10.
    const int first = ctl->LASTEQ - ctl->NDOFNP + 1;
    // A node with fewer than three DOFs reads no neighbour's values.
    double u[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3 && k < ctl->NDOFNP; ++k) u[k] = mdl.TDISP(first + k, 1);
    gid::writeVector(fd, i, u[0], u[1], u[2]);
  }
  gid::endResult(fd);
}

// The pressure is one value per element; it is repeated at each Gauss point because the result is
// declared on Gauss points.
void GID_POST_PRES(std::string_view GAUSNAM) {
  const GiDFile fd = resultFile();
  GID_FBEGINRESULTHEADER(fd, "PRESSURE", "PRESSURE", ctl->TREAL, GID_SCALAR, GID_ONGAUSSPOINTS, GAUSNAM);
  GID_FRESULTCOMPONENTS(fd, 1, {"   "});
  for (int e = 1; e <= ctl->NELEM; ++e) {
    if (!active(e)) continue;
    for (int g = 1; g <= pointsOf(e); ++g) gid::writeScalar(fd, e, mdl.PV(e));
  }
  gid::endResult(fd);
}

void GID_POST_STRESS(int IBASE, std::string_view GAUSNAM) {
  // Stresses open the database-1 record, hence offset 0, and rotate with the stress form.
  postTensor(IBASE, GAUSNAM, {"Stresses//Composite", {"Sxx", "Syy", "Szz", "Sxy", "Sxz", "Syz"}, 2, 0, 2});
}

void GID_POST_STRAIN(int IBASE, std::string_view GAUSNAM) {
  // The strain offset is read from NPOS1 at each call, so it follows the record layout in force.
  postTensor(IBASE, GAUSNAM,
             {"Strains//Total//Composite",
              {"Exx", "Eyy", "Ezz", "Exy", "Exz", "Eyz"},
              3,
              ctl->NPOS1[pos1::STRAIN],
              1});
}

void GID_POST_PLAST(int IBASE, std::string_view GAUSNAM) {
  postTensor(IBASE, GAUSNAM,
             {"Strains//Plastic//Composite",
              {"Exx", "Eyy", "Ezz", "Exy", "Exz", "Eyz"},
              4,
              ctl->NPOS1[pos1::PLASTIC_STRAIN],
              1});
}

// Writes one internal variable, first for the composite and then by layer component as postTensor
// does. The index is the variable's slot in the database-2 record and must agree with the name
// passed in INT.
void GID_POST_INTV(int IBASE, std::string_view GAUSNAM, std::string_view INT, int index) {
  const GiDFile fd = resultFile();
  const double step = ctl->TREAL;
  const std::string_view comp[1] = {INT};
  GID_FBEGINRESULTHEADER(fd, "Int.Var.//Composite//" + std::string(INT), "MECHANICAL", step, GID_SCALAR,
                         GID_ONGAUSSPOINTS, GAUSNAM);
  GID_FRESULTCOMPONENTS(fd, 1, comp);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    if (!active(e)) continue;
    for (int g = 1; g <= pointsOf(e); ++g) {
      BASE2_V3D(e, g, 0, IBASE, 2);
      gid::writeScalar(fd, e, vb3d->VB2_V3D(index));
    }
  }
  gid::endResult(fd);

  if (mdl.NOUTP(3) != 1) return;
  for (int c = 1; c <= ctl->NMATC; ++c) {
    for (int l = 1; l <= mdl.NULAY(c); ++l) {
      for (int kc = 1; kc <= mdl.NUCOMF(c, l); ++kc) {
        // The same naming rule as for tensors, but the variable's name closes the text: component
        // 2 of an NT layer ends in "-Parallel//KAPAD".
        const char* joint = (!isNT(c, l) || kc == 1) ? "//" : kc <= 3 ? "-Parallel//" : "-Series//";
        std::string name = "Int.Var.//Composite" + twoDigits(c) + "//Layer" + twoDigits(l) + "//" +
                           std::string(rt::rtrim(materialName(c, l, kc))) + joint + std::string(INT);
        GID_FBEGINRESULTHEADER(fd, cut70(name), "MECHANICAL", step, GID_SCALAR, GID_ONGAUSSPOINTS, GAUSNAM);
        GID_FRESULTCOMPONENTS(fd, 1, comp);
        for (int j = 1; j <= mdl.ELECOMT(c); ++j) {
          const int e = mdl.ELECOM(c, j);
          if (!active(e)) continue;
          for (int g = 1; g <= pointsOf(e); ++g) {
            BASE2_V3D(e, g, mdl.LOCMA(c, l, kc), IBASE, 2);
            gid::writeScalar(fd, e, vb3d->VB2_V3D(index));
          }
        }
        gid::endResult(fd);
      }
    }
  }
}

void POSPRO_V3D() {
  // Dynamic and cyclic stages driven by the increment tables write only the
  // increments their output flag marks. Without a table row for this
  // increment there is no flag to read, and the increment is written.
  if ((ctl->ICYCL == 1 || ctl->IDINA == 1) && out3d.ITABSW == 0 && mdl.FLEC.allocated() && ctl->IINCS >= 1 &&
      ctl->IINCS <= mdl.FLEC.extent(1) && mdl.FLEC(ctl->IINCS, 3) == 0.0)
    return;

  // NGAUS is the integration order, not the number of points: a 4-node element with order 2 uses
  // the 4-point set, and a 20-node element with order 3 the 27-point set.
  const char* name = nullptr;
  const int nn = ctl->NNODE, ng = ctl->NGAUS;
  if (nn == 4 && ng == 1)
    name = "TETRA4-G1";
  else if (nn == 4 && ng == 2)
    name = "TETRA4-G4";
  else if (nn == 10 && ng == 1)
    name = "TETRA10-G1";
  else if (nn == 10 && ng == 2)
    name = "TETRA10-G4";
  else if (nn == 8)
    name = "HEXA8-G8";
  else if (nn == 20 && ng == 2)
    name = "HEXA20-G8";
  else if (nn == 20 && ng == 3)
    name = "HEXA20-G27";
  // A combination missing from the list keeps the name stored earlier in out3d.
  if (name) out3d.GAUSNAM = rt::fpad(name, 12);
  const std::string& GAUSNAM = out3d.GAUSNAM;

  if (db3d.IPOST3D(1) == 1) {
    GID_POST_DISP();
    // The pressure has no switch of its own: it needs both the displacement switch and IMIXED
    // equal to 1.
    if (ctl->IMIXED == 1) GID_POST_PRES(GAUSNAM);
  }
  // Values 1 and 2 both write the result; postTensor reads the switch again to decide on rotation.
  if (db3d.IPOST3D(2) >= 1) GID_POST_STRESS(1, GAUSNAM);
  if (db3d.IPOST3D(3) >= 1) GID_POST_STRAIN(1, GAUSNAM);
  if (db3d.IPOST3D(4) >= 1) GID_POST_PLAST(1, GAUSNAM);

  // The position in this list is also the flag's index in IIFLAG and the slot in the database-2
  // record, so the order must not change on its own.
  static const char* const INTE[14] = {"CAPAP", "ANGFI", "ANGSI", "PREYS", "HARDS", "DEGMA", "GAMMA",
                                       "TAUMA", "EUNLD", "KAPAD", "RESIS", "RESFA", "DMACO", "TMACO"};
  int sum = 0;
  const int nflags = static_cast<int>(db3d.IIFLAG.extent(1));
  for (int k = 1; k <= nflags; ++k) sum += db3d.IIFLAG(k);
  if (sum >= 1)
    for (int k = 1; k <= 14 && k <= nflags; ++k)
      if (db3d.IIFLAG(k) == 1) GID_POST_INTV(1, GAUSNAM, INTE[k - 1], k);
  // Micro results come last and follow IMICRO alone, whatever the switches above say.
  if (ctl->IMICRO != 0) POSTMICRO_V3D(ctl->TREAL);
}

}  // namespace zelk
