// GiD post-process files of a 3D run: the mesh and the Gauss-point set of
// the element kind, written once on a fresh start.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/model_arrays.h"
#include "post/gidpost.h"
#include "runtime/channels.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/input3d.h"

namespace zelk {

bool gidElementKind(int nnode, int ngaus, std::string& name, int& gidType, int& npoints) {
  struct Kind {
    int nnode, ngaus;  // ngaus 0: any
    const char* name;
    int type, points;
  };
  static const Kind kinds[] = {{4, 1, "TETRA4-G1", 5, 1},    {4, 2, "TETRA4-G4", 5, 4},
                               {10, 1, "TETRA10-G1", 5, 1},  {10, 2, "TETRA10-G4", 5, 4},
                               {8, 0, "HEXA8-G8", 6, 8},     {20, 2, "HEXA20-G8", 6, 8},
                               {20, 3, "HEXA20-G27", 6, 27}};
  for (const Kind& k : kinds) {
    if (k.nnode == nnode && (k.ngaus == 0 || k.ngaus == ngaus)) {
      name = k.name;
      gidType = k.type;
      npoints = k.points;
      return true;
    }
  }
  return false;
}

void GEOPOST_V3D(const std::string& CPROB1) {
  std::string kind;
  int type = 0, npoints = 0;
  if (!gidElementKind(ctl.NNODE, ctl.NGAUS, kind, type, npoints)) {
    // No mesh header or Gauss-point set exists for this kind: the analysis
    // goes on without post-process files rather than writing a wrong set.
    rt::writeRecord(2, " *** GiD POST-PROCESS FILES NOT WRITTEN: NO GAUSS-POINT SET FOR NNODE=" +
                           std::to_string(ctl.NNODE) + " NGAUS=" + std::to_string(ctl.NGAUS));
    ctl.IGIDMSH = ctl.IGIDRES = -1;
    return;
  }
  const std::string kname = rt::fpad(kind, 14);

  // Names: the path up to and including its first ".".
  std::string base(rt::rtrim(CPROB1));
  const std::size_t dot = base.find('.');
  base = dot == std::string::npos ? base + "." : base.substr(0, dot + 1);
  const std::string mshName = base + "post.msh", resName = base + "post.res";

  gid::init();
  gid::GiDFile msh, res;
  if (rt::feq(ctl.POST_SW, "true")) {
    msh = GID_FOPENPOSTMESHFILE(mshName, GID_POST_ASCII);
    res = GID_FOPENPOSTRESULTFILE(resName, GID_POST_ASCII);
  } else {
    res = GID_FOPENPOSTRESULTFILE(resName, GID_POST_BINARY);
    msh = res;
  }
  ctl.IGIDMSH = msh.fileId;
  ctl.IGIDRES = res.fileId;

  GID_FBEGINMESH(msh, kname, 3, type, ctl.NNODE);
  gid::beginCoordinates(msh);
  for (int ip = 1; ip <= ctl.NPOIN; ++ip)
    GID_FWRITECOORDINATES3D(msh, ip, mdl.COORD(1, ip), mdl.COORD(2, ip), mdl.COORD(3, ip));
  gid::endCoordinates(msh);
  gid::beginElements(msh);
  std::vector<int> nodes(static_cast<std::size_t>(ctl.NNODM) + 1);
  for (ctl.IELEM = 1; ctl.IELEM <= ctl.NELEM; ++ctl.IELEM) {
    BASE5O_V3D(ctl.IELEM);
    const int nn = ctl.NNODE;
    nodes.resize(static_cast<std::size_t>(nn) + 1);
    for (int j = 1; j <= nn; ++j) nodes[j - 1] = mdl.LPNINV(std::abs(mdl.LNODS(j)));
    nodes[nn] = mdl.VARELEM(1, ctl.IELEM);
    gid::writeElementMat(msh, ctl.IELEM, nodes.data());
  }
  gid::endElements(msh);
  gid::endMesh(msh);
  if (rt::feq(ctl.POST_SW, "true")) gid::close(msh);
  GID_FBEGINGAUSSPOINT(res, kname, type, kname, npoints, 0, 1);
  gid::endGaussPoint(res);
}

}  // namespace zelk
