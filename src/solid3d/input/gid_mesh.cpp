// GiD post-process files of a 3D run: the mesh and the Gauss-point set of
// the element kind, written once on a fresh start; a restarted run reopens
// the result file to go on after the results of the saved increments.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "post/gid_writer.h"
#include "post/gidpost.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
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
  static const Kind kinds[] = {{4, 1, "TETRA4-G1", 5, 1},   {4, 2, "TETRA4-G4", 5, 4},
                               {10, 1, "TETRA10-G1", 5, 1}, {10, 2, "TETRA10-G4", 5, 4},
                               {8, 0, "HEXA8-G8", 6, 8},    {20, 2, "HEXA20-G8", 6, 8},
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

namespace {

struct PostKind {
  std::string name;  // mesh and Gauss-set name, padded to 14
  int type = 0, npoints = 0;
};

// Names: the path up to and including the first "." of the file's own name.
void postNames(const std::string& CPROB1, std::string& msh, std::string& res) {
  const std::string base =
      std::string(rt::rtrim(CPROB1)).substr(0, static_cast<std::size_t>(firstDotBase(CPROB1))) + ".";
  msh = base + "post.msh";
  res = base + "post.res";
}

// Node numbers in the file are input numbers, as the coordinates are: the
// connectivity loaded from the database is in internal numbers, mapped back
// through LPNINV (the identity before the renumbering).
void writeMesh(gid::GiDFile msh, const PostKind& k) {
  GID_FBEGINMESH(msh, k.name, 3, k.type, ctl->NNODE);
  gid::beginCoordinates(msh);
  for (int ip = 1; ip <= ctl->NPOIN; ++ip)
    GID_FWRITECOORDINATES3D(msh, ip, mdl.COORD(1, ip), mdl.COORD(2, ip), mdl.COORD(3, ip));
  gid::endCoordinates(msh);
  gid::beginElements(msh);
  std::vector<int> nodes(static_cast<std::size_t>(ctl->NNODM) + 1);
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    BASE5O_V3D(ctl->IELEM);
    const int nn = ctl->NNODE;
    nodes.resize(static_cast<std::size_t>(nn) + 1);
    for (int j = 1; j <= nn; ++j) {
      const int n = std::abs(elm->LNODS(j));
      nodes[j - 1] = mdl.LPNINV(n);
    }
    nodes[nn] = mdl.VARELEM(VE_COMPOSITE, ctl->IELEM);
    gid::writeElementMat(msh, ctl->IELEM, nodes.data());
  }
  gid::endElements(msh);
  gid::endMesh(msh);
}

void writeGaussSet(gid::GiDFile res, const PostKind& k) {
  GID_FBEGINGAUSSPOINT(res, k.name, k.type, k.name, k.npoints, 0, 1);
  gid::endGaussPoint(res);
}

// A post-process file that cannot be made ends the run naming it.
gid::GiDFile opened(gid::GiDFile fd, const std::string& name) {
  if (fd.fileId <= 0) rt::stop(2, "zelk: cannot open file " + name + " for the GiD results");
  return fd;
}
void closed(int rc) {
  if (rc != 0) rt::stop(2, "zelk: error on " + gid::writeFailure());
}

}  // namespace

void GEOPOST_V3D(const std::string& CPROB1) {
  std::string kind;
  PostKind k;
  if (!gidElementKind(ctl->NNODE, ctl->NGAUS, kind, k.type, k.npoints)) {
    // No mesh header or Gauss-point set exists for this kind: the analysis
    // goes on without post-process files rather than writing a wrong set.
    rt::writeRecord(2, " *** GiD POST-PROCESS FILES NOT WRITTEN: NO GAUSS-POINT SET FOR NNODE=" +
                           std::to_string(ctl->NNODE) + " NGAUS=" + std::to_string(ctl->NGAUS));
    ctl->IGIDMSH = ctl->IGIDRES = -1;
    return;
  }
  k.name = rt::fpad(kind, 14);
  std::string mshName, resName;
  postNames(CPROB1, mshName, resName);

  gid::init();
  gid::GiDFile msh, res;
  if (rt::feq(ctl->POST_SW, "true")) {
    msh = opened(GID_FOPENPOSTMESHFILE(resultFileDraft(mshName), GID_POST_ASCII), mshName);
    res = opened(GID_FOPENPOSTRESULTFILE(resultFileDraft(resName), GID_POST_ASCII), resName);
  } else {
    res = opened(GID_FOPENPOSTRESULTFILE(resultFileDraft(resName), GID_POST_BINARY), resName);
    msh = res;
  }
  ctl->IGIDMSH = msh.fileId;
  ctl->IGIDRES = res.fileId;

  writeMesh(msh, k);
  if (rt::feq(ctl->POST_SW, "true")) closed(gid::close(msh));
  writeGaussSet(res, k);
}

void reopenGidFiles3D(const std::string& CPROB1, int mode, long long length) {
  ctl->IGIDMSH = ctl->IGIDRES = -1;
  std::string kind;
  PostKind k;
  if (mode < 0 || !gidElementKind(ctl->NNODE, ctl->NGAUS, kind, k.type, k.npoints)) return;
  k.name = rt::fpad(kind, 14);
  std::string mshName, resName;
  postNames(CPROB1, mshName, resName);
  const bool text = mode == GID_POST_ASCII;

  gid::init();
  gid::GiDFile res = gid::appendPostResultFile(resName.c_str(), mode, length);
  bool fresh = false;
  if (res.fileId <= 0 && std::filesystem::exists(resName)) {
    // Not the file of the save: keep what it holds and add to it.
    res = gid::appendPostResultFile(resName.c_str(), mode, -1);
    rt::writeRecord(
        2, " *** GiD RESULT FILE SHORTER THAN AT THE RESTART SAVE, RESULTS ADDED AT ITS END: " + resName);
  } else if (res.fileId <= 0) {
    // Gone: a new file with what the results refer to.
    res = opened(GID_FOPENPOSTRESULTFILE(resName, mode), resName);
    fresh = true;
    rt::writeRecord(
        2, " *** GiD RESULT FILE NOT FOUND AT RESTART, A NEW ONE HOLDS THE RESUMED RESULTS: " + resName);
  }
  ctl->IGIDRES = res.fileId;
  if (res.fileId <= 0) return;
  if (text) {
    // The mesh file was complete and closed by the first run.
    if (!std::filesystem::exists(mshName)) {
      gid::GiDFile msh = opened(GID_FOPENPOSTMESHFILE(mshName, GID_POST_ASCII), mshName);
      writeMesh(msh, k);
      closed(gid::close(msh));
    }
  } else {
    ctl->IGIDMSH = res.fileId;
    if (fresh) writeMesh(res, k);
  }
  if (fresh) writeGaussSet(res, k);
}

}  // namespace zelk
