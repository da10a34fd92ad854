/*
 * Turns program texts into C strings held in stack buffers and passes them, with the numbers and
 * handles, to the writer in namespace gid. Procedures with a handle do the conversion, and most
 * global ones fetch the writer's current mesh or result file and forward to them. No state is kept
 * here: the open files belong to the writer, so a global open has to come before the calls that
 * write to that file. Temporary strings live only for the one writer call that receives them.
 */
#include "post/gidpost.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace zelk {

namespace {

using TextBuf = std::array<char, GID_TEXT_BUFFER>;
using NameBuf = std::array<char, GID_NAME_BUFFER>;

// Only the blank character is stripped, so tabs and NULs at the end stay. The result is a view
// into the caller's text, and a text of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// An 8-character field of four NULs and four blanks counts as null. Five NULs do not, nor does a
// text shorter than four characters, so an empty view is an ordinary text.
bool isNullName(std::string_view s) {
  if (s.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (s[i] != '\0') return false;
  for (std::size_t i = 4; i < s.size(); ++i)
    if (s[i] != ' ') return false;
  return true;
}

// Converted component names: the strings and the pointer array handed on.
struct CompList {
  // The entries of ptrs point into names, so names gets its full size before any pointer is taken.
  // Resizing it later, or using the pointers of a copied list after the first one is gone, would
  // leave them dangling.
  std::vector<NameBuf> names;
  std::vector<const char*> ptrs;
  template <class S>
  CompList(int n, std::span<const S> comp, bool nullAllowed) {
    // The span limits the count: n = 6 with 3 names given yields 3, and a negative n yields 0, so
    // the loop cannot read past comp.
    std::size_t m = static_cast<std::size_t>(std::clamp<long>(n, 0, static_cast<long>(comp.size())));
    names.resize(m);
    ptrs.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
      std::string_view c = comp[i];
      // Where null is not allowed, a null name becomes an empty string, so the receiver gets a
      // readable pointer for every component. Otherwise C_PTR_STRING turns it into nullptr.
      if (isNullName(c) && !nullAllowed) {
        names[i].fill('\0');
        ptrs[i] = names[i].data();
      } else {
        ptrs[i] = C_PTR_STRING(c, names[i]);
      }
    }
  }
  // This is the limited count, not the n asked for; the writer must get this one because it
  // matches the length of ptrs.
  int count() const { return static_cast<int>(ptrs.size()); }
};

// Any file id of 0 or below becomes the single handle value 0, so callers have one failure value
// to test.
GiDFile openedOrZero(GiDFile fd) { return fd.fileId > 0 ? fd : GiDFile{0}; }

}  // namespace

// The buffer needs at least one byte, since its size less one is the room for text. The returned
// pointer is the buffer itself and lasts no longer than it does.
const char* C_STRING(std::string_view text, std::span<char> buf) {
  std::string_view t = trimmed(text);
  // One byte is kept for the NUL: a 64-byte buffer takes at most 63 characters and the rest is
  // dropped silently.
  std::size_t n = std::min(t.size(), buf.size() - 1);
  std::memcpy(buf.data(), t.data(), n);
  buf[n] = '\0';
  return buf.data();
}

const char* C_PTR_STRING(std::string_view text, std::span<char> buf) {
  // The null test has to come before the conversion: once copied, four NULs would read as an empty
  // string and could not be told from a blank name.
  if (isNullName(text)) return nullptr;
  return C_STRING(text, buf);
}

bool GID_POSTMODE_EQUAL(int a, int b) { return a == b; }

// ---- with-handle procedures ----

GiDFile GID_FOPENPOSTMESHFILE(std::string_view name, int mode) {
  // The buffer lives until this function returns, which covers the whole writer call using it.
  TextBuf b;
  return openedOrZero(gid::openPostMeshFile(C_STRING(name, b), mode));
}

GiDFile GID_FOPENPOSTRESULTFILE(std::string_view name, int mode) {
  TextBuf b;
  return openedOrZero(gid::openPostResultFile(C_STRING(name, b), mode));
}

int GID_FBEGINMESHGROUP(GiDFile fd, std::string_view name) {
  TextBuf b;
  return gid::beginMeshGroup(fd, C_STRING(name, b));
}

int GID_FBEGINMESH(GiDFile fd, std::string_view name, int dimension, int elemType, int nnode) {
  TextBuf b;
  return gid::beginMesh(fd, C_STRING(name, b), dimension, elemType, nnode);
}

int GID_FBEGINMESHCOLOR(GiDFile fd, std::string_view name, int dimension, int elemType, int nnode, double red,
                        double green, double blue) {
  TextBuf b;
  return gid::beginMeshColor(fd, C_STRING(name, b), dimension, elemType, nnode, red, green, blue);
}

int GID_FWRITECOORDINATES3D(GiDFile fd, int id, double x, double y, double z) {
  return gid::writeCoordinates(fd, id, x, y, z);
}

int GID_FWRITECOORDINATES_F(GiDFile fd, int id, std::span<const double> xyz) {
  // The length of the span alone selects the call. With neither 2 nor 3 values the writer is not
  // called and the result is 0, the same value as its success status.
  if (xyz.size() == 2) return gid::writeCoordinates2D(fd, id, xyz[0], xyz[1]);
  if (xyz.size() == 3) return gid::writeCoordinates(fd, id, xyz[0], xyz[1], xyz[2]);
  return 0;
}

int GID_FWRITEELEMENTMAT_F(GiDFile fd, int id, std::span<const int> nodes, int material) {
  // The writer takes as many nodes as the mesh declares: a shorter list is
  // padded with 0 rather than read past its end.
  std::size_t nnode = static_cast<std::size_t>(std::max(gid::meshNodes(fd), 0));
  // One slot more than the node count holds the material. For a mesh of 4 nodes and a list of 3,
  // the array becomes n1, n2, n3, 0, material; from a list of 6 only the first 4 are used. The
  // material's position therefore follows the mesh, not the list.
  std::vector<int> conec(nnode + 1, 0);
  std::copy_n(nodes.begin(), std::min(nnode, nodes.size()), conec.begin());
  conec[nnode] = material;
  return gid::writeElementMat(fd, id, conec.data());
}

int GID_FBEGINGAUSSPOINT(GiDFile fd, std::string_view name, int elemType, std::string_view meshName,
                         int npoints, int nodesIncluded, int internalCoord) {
  // Both strings must exist during the same call, so each needs its own buffer; sharing one would
  // overwrite the first name.
  TextBuf b1, b2;
  return gid::beginGaussPoint(fd, C_STRING(name, b1), elemType, C_STRING(meshName, b2), npoints,
                              nodesIncluded, internalCoord);
}

int GID_FBEGINRANGETABLE(GiDFile fd, std::string_view name) {
  TextBuf b;
  return gid::beginRangeTable(fd, C_STRING(name, b));
}

// The lowest range is open below, so its one number is the upper limit; GID_FWRITEMAXRANGE is the
// mirror case.
int GID_FWRITEMINRANGE(GiDFile fd, double max, std::string_view name) {
  TextBuf b;
  return gid::writeMinRange(fd, max, C_STRING(name, b));
}

int GID_FWRITERANGE(GiDFile fd, double min, double max, std::string_view name) {
  TextBuf b;
  return gid::writeRange(fd, min, max, C_STRING(name, b));
}

int GID_FWRITEMAXRANGE(GiDFile fd, double min, std::string_view name) {
  TextBuf b;
  return gid::writeMaxRange(fd, min, C_STRING(name, b));
}

int GID_FBEGINRESULT(GiDFile fd, std::string_view result, std::string_view analysis, double step, int type,
                     int location, std::string_view gaussName, std::string_view rangeTable, int n,
                     std::span<const std::string_view> comp) {
  NameBuf gb, rb;
  TextBuf b1, b2;
  // The optional names use the shorter buffers and are cut at 63 characters, while the result and
  // analysis names may have 1023. Either pointer may be nullptr here.
  const char* gp = C_PTR_STRING(gaussName, gb);
  const char* rt = C_PTR_STRING(rangeTable, rb);
  // Null component names are passed as empty strings here, unlike in GID_FRESULTCOMPONENTS, which
  // passes nullptr.
  CompList c(n, comp, false);
  return gid::beginResult(fd, C_STRING(result, b1), C_STRING(analysis, b2), step, type, location, gp, rt,
                          c.count(), c.ptrs.data());
}

// Takes neither range table nor components; the component names go separately through
// GID_FRESULTCOMPONENTS.
int GID_FBEGINRESULTHEADER(GiDFile fd, std::string_view result, std::string_view analysis, double step,
                           int type, int location, std::string_view gaussName) {
  NameBuf gb;
  TextBuf b1, b2;
  const char* gp = C_PTR_STRING(gaussName, gb);
  return gid::beginResultHeader(fd, C_STRING(result, b1), C_STRING(analysis, b2), step, type, location, gp);
}

int GID_FRESULTCOMPONENTS(GiDFile fd, int n, std::span<const std::string_view> comp) {
  CompList c(n, comp, true);
  return gid::resultComponents(fd, c.count(), c.ptrs.data());
}

// Same path for owned strings: the list is built from a template, so no intermediate array of
// views is needed.
int GID_FRESULTCOMPONENTS(GiDFile fd, int n, std::span<const std::string> comp) {
  CompList c(n, comp, true);
  return gid::resultComponents(fd, c.count(), c.ptrs.data());
}

// The span refers to the caller's braced list without copying it, which is valid because that list
// outlives this call.
int GID_FRESULTCOMPONENTS(GiDFile fd, int n, std::initializer_list<std::string_view> comp) {
  return GID_FRESULTCOMPONENTS(fd, n, std::span<const std::string_view>(comp.begin(), comp.size()));
}

int GID_FBEGINONMESHGROUP(GiDFile fd, std::string_view name) {
  TextBuf b;
  return gid::beginOnMeshGroup(fd, C_STRING(name, b));
}

int GID_FWRITE3DVECTOR(GiDFile fd, int id, double x, double y, double z) {
  return gid::writeVector(fd, id, x, y, z);
}

int GID_FWRITEVECTOR_F(GiDFile fd, int id, std::span<const double> v) {
  if (v.size() == 2) return gid::write2DVector(fd, id, v[0], v[1]);
  if (v.size() == 3) return gid::writeVector(fd, id, v[0], v[1], v[2]);
  return 0;
}

// The extent of 4 is part of the type, so no length check is needed here.
int GID_FWRITEVECTORMODULE_F(GiDFile fd, int id, std::span<const double, 4> v) {
  return gid::writeVectorModule(fd, id, v[0], v[1], v[2], v[3]);
}

// ---- global-file procedures ----

int GID_OPENPOSTMESHFILE(std::string_view name, int mode) {
  TextBuf b;
  // The global open gives a status instead of a handle, so openedOrZero has no place here.
  return gid::openGlobalMeshFile(C_STRING(name, b), mode);
}

int GID_OPENPOSTRESULTFILE(std::string_view name, int mode) {
  TextBuf b;
  return gid::openGlobalResultFile(C_STRING(name, b), mode);
}

int GID_CLOSEPOSTMESHFILE() { return gid::closeGlobalMeshFile(); }
int GID_CLOSEPOSTRESULTFILE() { return gid::closeGlobalResultFile(); }

// The handle is fetched anew on each call, so a mesh file opened later is picked up without any
// change here.
int GID_BEGINMESHGROUP(std::string_view name) { return GID_FBEGINMESHGROUP(gid::globalMeshFile(), name); }
int GID_BEGINMESH(std::string_view name, int dimension, int elemType, int nnode) {
  return GID_FBEGINMESH(gid::globalMeshFile(), name, dimension, elemType, nnode);
}
int GID_BEGINMESHCOLOR(std::string_view name, int dimension, int elemType, int nnode, double red,
                       double green, double blue) {
  return GID_FBEGINMESHCOLOR(gid::globalMeshFile(), name, dimension, elemType, nnode, red, green, blue);
}
int GID_WRITECOORDINATES3D(int id, double x, double y, double z) {
  return GID_FWRITECOORDINATES3D(gid::globalMeshFile(), id, x, y, z);
}
int GID_WRITECOORDINATES_F(int id, std::span<const double> xyz) {
  return GID_FWRITECOORDINATES_F(gid::globalMeshFile(), id, xyz);
}
int GID_WRITEELEMENTMAT_F(int id, std::span<const int> nodes, int material) {
  return GID_FWRITEELEMENTMAT_F(gid::globalMeshFile(), id, nodes, material);
}
// Gauss points are written to the result file, not the mesh file, as are the range tables and
// results below.
int GID_BEGINGAUSSPOINT(std::string_view name, int elemType, std::string_view meshName, int npoints,
                        int nodesIncluded, int internalCoord) {
  return GID_FBEGINGAUSSPOINT(gid::globalResultFile(), name, elemType, meshName, npoints, nodesIncluded,
                              internalCoord);
}
int GID_BEGINRANGETABLE(std::string_view name) { return GID_FBEGINRANGETABLE(gid::globalResultFile(), name); }
int GID_WRITEMINRANGE(double max, std::string_view name) {
  return GID_FWRITEMINRANGE(gid::globalResultFile(), max, name);
}
int GID_WRITERANGE(double min, double max, std::string_view name) {
  return GID_FWRITERANGE(gid::globalResultFile(), min, max, name);
}
int GID_WRITEMAXRANGE(double min, std::string_view name) {
  return GID_FWRITEMAXRANGE(gid::globalResultFile(), min, name);
}
int GID_ENDRANGETABLE() { return gid::endRangeTable(gid::globalResultFile()); }
int GID_BEGINRESULT(std::string_view result, std::string_view analysis, double step, int type, int location,
                    std::string_view gaussName, std::string_view rangeTable, int n,
                    std::span<const std::string_view> comp) {
  return GID_FBEGINRESULT(gid::globalResultFile(), result, analysis, step, type, location, gaussName,
                          rangeTable, n, comp);
}
int GID_BEGINRESULTHEADER(std::string_view result, std::string_view analysis, double step, int type,
                          int location, std::string_view gaussName) {
  return GID_FBEGINRESULTHEADER(gid::globalResultFile(), result, analysis, step, type, location, gaussName);
}
// Null names reach the writer as nullptr here too, as this forwards to the version with a handle.
int GID_RESULTCOMPONENTS(int n, std::span<const std::string_view> comp) {
  return GID_FRESULTCOMPONENTS(gid::globalResultFile(), n, comp);
}
int GID_RESULTCOMPONENTS(int n, std::initializer_list<std::string_view> comp) {
  return GID_FRESULTCOMPONENTS(gid::globalResultFile(), n, comp);
}
// Despite the mesh group in its name, this writes to the result file; GID_BEGINMESHGROUP is the
// one for the mesh file.
int GID_BEGINONMESHGROUP(std::string_view name) {
  return GID_FBEGINONMESHGROUP(gid::globalResultFile(), name);
}
int GID_WRITESCALAR(int id, double v) { return gid::writeScalar(gid::globalResultFile(), id, v); }
int GID_WRITE3DVECTOR(int id, double x, double y, double z) {
  return gid::writeVector(gid::globalResultFile(), id, x, y, z);
}
int GID_WRITEVECTOR_F(int id, std::span<const double> v) {
  return GID_FWRITEVECTOR_F(gid::globalResultFile(), id, v);
}
int GID_WRITEVECTORMODULE_F(int id, std::span<const double, 4> v) {
  return GID_FWRITEVECTORMODULE_F(gid::globalResultFile(), id, v);
}
int GID_ENDRESULT() { return gid::endResult(gid::globalResultFile()); }

// ---- unit WRITERESULTSGID ----

int WRITESCALAR(GiDFile fd, int id, double value) { return gid::writeScalar(fd, id, value); }

// Unlike GID_FWRITEVECTOR_F, this does not accept 2 values: they write nothing and return 0.
int WRITEVECTOR(GiDFile fd, int id, std::span<const double> r) {
  if (r.size() == 3) return gid::writeVector(fd, id, r[0], r[1], r[2]);
  // The third and fourth values swap places: 1, 2, 3, 4, 5, 6 is passed on as 1, 2, 4, 3, 5, 6,
  // which puts the three diagonal terms first.
  if (r.size() == 6) return gid::write3DMatrix(fd, id, r[0], r[1], r[3], r[2], r[4], r[5]);
  return 0;
}

}  // namespace zelk
