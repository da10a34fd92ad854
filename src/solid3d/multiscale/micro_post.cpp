// Micro-cell results for GiD: the binary file of the elastic homogenisation
// and one binary file per requested macro Gauss point, each holding the
// micro mesh, its Gauss-point sets and, per step, the micro displacements,
// strains, stresses and damage.
#include <algorithm>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

namespace {

struct Kind {
  const char* name;
  int type, nnode, npoints;
};

// Mesh and Gauss-set name of a micro element by its node and point counts;
// the set carries the element's own rule so that the values match it.
Kind kindOf(int e) {
  const int n = hom.VARELEMM1(2, e), g = hom.VARELEMM1(3, e);
  if (n == 4) return {g == 4 ? "TETRA4-G4" : "TETRA4-G1", GID_TETRAHEDRA, 4, g == 4 ? 4 : 1};
  if (n == 10) return {g == 1 ? "TETRA10-G1" : "TETRA10-G4", GID_TETRAHEDRA, 10, g == 1 ? 1 : 4};
  if (n == 8) return {g == 27 ? "HEXA8-G27" : "HEXA8-G8", GID_HEXAHEDRA, 8, g == 27 ? 27 : 8};
  if (n == 20) return {g == 8 ? "HEXA20-G8" : "HEXA20-G27", GID_HEXAHEDRA, 20, g == 8 ? 8 : 27};
  return {nullptr, 0, 0, 0};
}

void writeMesh(GiDFile fd, const rt::Array<int>& list, int count, bool coordinates) {
  const Kind k = kindOf(list(1));
  if (!k.name) return;
  GID_FBEGINMESH(fd, k.name, 3, k.type, k.nnode);
  gid::beginCoordinates(fd);
  if (coordinates)
    for (int n = 1; n <= hom.NPOINM1; ++n)
      GID_FWRITECOORDINATES3D(fd, n, hom.COORDM1(1, n), hom.COORDM1(2, n), hom.COORDM1(3, n));
  gid::endCoordinates(fd);
  gid::beginElements(fd);
  std::vector<int> nodes(static_cast<std::size_t>(k.nnode));
  for (int i = 1; i <= count; ++i) {
    const int e = list(i), off = hom.VARELEMM1(4, e);
    for (int m = 0; m < k.nnode; ++m)
      nodes[m] = m < hom.VARELEMM1(2, e) ? hom.CONNECTIVITYM1(off + m + 1, 1) : 0;
    GID_FWRITEELEMENTMAT_F(fd, e, nodes, hom.VARELEMM1(1, e));
  }
  gid::endElements(fd);
  gid::resultValues(fd);
}

void writeGaussSet(GiDFile fd, const rt::Array<int>& list) {
  const Kind k = kindOf(list(1));
  if (!k.name) return;
  GID_FBEGINGAUSSPOINT(fd, k.name, k.type, k.name, k.npoints, 0, 1);
  gid::endGaussPoint(fd);
}

// Micro mesh (hexahedra first, with the coordinates) and the Gauss-point
// sets (tetrahedra first).
void writeMicroMesh(GiDFile fd) {
  if (hom.NHEXAM1 > 0) writeMesh(fd, hom.ELEMHEXA, hom.NHEXAM1, true);
  if (hom.NTETRAM1 > 0) writeMesh(fd, hom.ELEMTETRA, hom.NTETRAM1, hom.NHEXAM1 == 0);
  if (hom.NTETRAM1 > 0) writeGaussSet(fd, hom.ELEMTETRA);
  if (hom.NHEXAM1 > 0) writeGaussSet(fd, hom.ELEMHEXA);
}

// Entries from..from+5 of a record, zero where the record holds none (a
// point never evaluated).
void sixOf(const MicroRecords& R, int r, int from, double* v) {
  for (int i = 0; i < 6; ++i) v[i] = 0.0;
  if (!R.allocated() || r > static_cast<int>(R.size())) return;
  const rt::Array<double>& d = R(r).REDATA;
  for (int i = 0; i < 6; ++i)
    if (from + i <= static_cast<int>(d.size())) v[i] = d(from + i);
}

}  // namespace

void POST_PRO_HOMO(double STEP, GiDFile HANDLE, std::span<const double> DISPL, const MicroRecords& GAUSSMICRO,
                   const int* SWITCHES) {
  const Kind k = kindOf(1);
  if (SWITCHES[0] == 1) {
    GID_FBEGINRESULTHEADER(HANDLE, "DISPLA", "DISPLA", STEP, GID_VECTOR, GID_ONNODES, GID_NULL_NAME);
    GID_FRESULTCOMPONENTS(HANDLE, 3, {"Dx", "Dy", "Dz"});
    gid::resultValues(HANDLE);
    for (int n = 1; n <= hom.NPOINM1; ++n) WRITEVECTOR(HANDLE, n, DISPL.subspan(3 * (n - 1), 3));
    gid::endResult(HANDLE);
  }
  if (!k.name) return;
  auto perPoint = [&](auto write) {
    int r = 1;
    for (int e = 1; e <= hom.NELEMM1; ++e)
      for (int g = 1; g <= hom.VARELEMM1(3, e); ++g, ++r) write(e, r);
  };
  auto tensorBlock = [&](const char* result, int from, std::initializer_list<std::string_view> comps) {
    GID_FBEGINRESULTHEADER(HANDLE, result, "MECHANICAL", STEP, GID_MATRIX, GID_ONGAUSSPOINTS, k.name);
    GID_FRESULTCOMPONENTS(HANDLE, 6, comps);
    perPoint([&](int e, int r) {
      double v[6];
      sixOf(GAUSSMICRO, r, from, v);
      WRITEVECTOR(HANDLE, e, std::span<const double>(v, 6));
    });
    gid::endResult(HANDLE);
  };
  if (SWITCHES[2] == 1) tensorBlock("STRAIN//TOTAL", 1, {"Exx", "Eyy", "Ezz", "Exy", "Exz", "Eyz"});
  if (SWITCHES[1] == 1) tensorBlock("STRESSES", 7, {"Sxx", "Syy", "Szz", "Sxy", "Sxz", "Syz"});
  if (SWITCHES[4] == 1) {
    GID_FBEGINRESULTHEADER(HANDLE, "DAMAGEd'", "MECHANICAL", STEP, GID_SCALAR, GID_ONGAUSSPOINTS, k.name);
    GID_FRESULTCOMPONENTS(HANDLE, 1, {"d"});
    perPoint([&](int e, int r) {
      double d = 0.0;
      if (GAUSSMICRO.allocated() && r <= static_cast<int>(GAUSSMICRO.size()) &&
          GAUSSMICRO(r).REDATA.size() >= 13)
        d = GAUSSMICRO(r).REDATA(13);
      WRITESCALAR(HANDLE, e, d);
    });
    gid::endResult(HANDLE);
  }
}

void GEOMETRY_ELASTEN(std::string_view NAME, GiDFile& HANDLE) {
  gid::init();
  HANDLE = GID_FOPENPOSTRESULTFILE(std::string(NAME) + ".elas.bin", GID_POST_BINARY);
  writeMicroMesh(HANDLE);
}

void GEOMETRY(std::string_view NAME, int IELEM, int IGAUSS, int IMICRO, GiDFile& HANDLE) {
  HANDLE = GiDFile{};
  // A cell number of one digit is that digit; a larger one keeps all its digits.
  const std::string cell =
      IMICRO >= 0 && IMICRO <= 9 ? std::string(1, static_cast<char>('0' + IMICRO)) : std::to_string(IMICRO);
  const std::string file = std::string(NAME) + "_Micro0" + cell + "_E" + std::to_string(IELEM) + "_G" +
                           std::to_string(IGAUSS) + ".post.bin";
  gid::init();
  HANDLE = GID_FOPENPOSTRESULTFILE(file, GID_POST_BINARY);
  writeMicroMesh(HANDLE);
}

void MICROPOSTSTART(std::string_view NAME) {
  // The files and records are made once per run, however often the
  // elastic homogenisation runs.
  if (hom.POSTSTARTED) return;
  hom.POSTSTARTED = true;
  const int P = hom.NPOSTMICRO;
  AMEMRP2(hom.POSTTOTDISPLGDL, 3L * hom.NPOINM1, P, "PostTotDisplGDL", "PostProceso");
  hom.POSTNUM.assign(static_cast<std::size_t>(P), GiDFile{});
  hom.POSTGAUSSMACRO.allocate(P);
  for (int E = 1; E <= ctl->NELEM; ++E)
    for (int p = 1; p <= P; ++p) {
      if (mdl.DATAMICRO(p, 1) != E) continue;
      const int G = mdl.DATAMICRO(p, 2);
      // A point the element does not have has no record to show.
      const int points = gaussPointCount(mdl.VARELEM(VE_NNODE, E), mdl.VARELEM(VE_NGAUS, E));
      if (G < 1 || G > points || G > MICRO_RECORDS_PER_ELEMENT) continue;
      hom.POSTGAUSSMACRO(p) = microRecordIndex(E, G);
      GEOMETRY(NAME, E, G, mdl.DATAMICRO(p, 3), hom.POSTNUM[p - 1]);
      MicroRecords& recs = hom.GAUSSMACRO(hom.POSTGAUSSMACRO(p)).GAUSSMICRO;
      if (!recs.allocated() || recs.size() == 0)
        AMEMR1P1(recs, hom.NGAUSM1, "GaussMacro(i)%GaussMicro", "PostProceso");
    }
}

void POSTMICRO_V3D(double STEP) {
  for (int p = 1; p <= hom.NPOSTMICRO; ++p) {
    const int g = hom.POSTGAUSSMACRO.allocated() ? hom.POSTGAUSSMACRO(p) : 0;
    if (g < 1) continue;
    int sw[5];
    for (int k = 0; k < 5; ++k) sw[k] = mdl.DATAMICRO(p, 4 + k);
    POST_PRO_HOMO(
        STEP, hom.POSTNUM[p - 1],
        std::span<const double>(hom.POSTTOTDISPLGDL.ptr(1, p), 3 * static_cast<std::size_t>(hom.NPOINM1)),
        hom.GAUSSMACRO(g).GAUSSMICRO, sw);
    for (int k = 0; k < 5; ++k) mdl.DATAMICRO(p, 4 + k) = sw[k];
  }
}

}  // namespace zelk
