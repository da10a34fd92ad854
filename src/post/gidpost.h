// The binding GIDPOST: the program's fixed-length, blank-padded texts
// become NUL-terminated strings (trailing blanks dropped, leading kept),
// GID_NULL_NAME becomes an absent name, component lists become arrays of
// strings; numbers and handles pass through unchanged. Operations that
// take no text are called directly on the writer (namespace gid, included
// here): gid::init, gid::close, gid::beginCoordinates, gid::endCoordinates,
// gid::beginElements, gid::endElements, gid::writeElementMat (element
// write: nodes then material), gid::endGaussPoint, gid::resultValues
// (values marker), gid::writeScalar, gid::writeVector, gid::write3DMatrix,
// gid::writeLocalAxes, gid::endResult; and for a restarted run,
// gid::resumePoint and gid::appendPostResultFile.
//
// Every procedure returns the writer's status (0, or -8 for a handle it
// does not know); no caller needs to look at it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "post/gid_writer.h"

namespace zelk {

using gid::GiDFile;

// Four NUL characters: an absent optional name (the Gauss-point set of a
// result on nodes, for one). A blank text is not absent: it gives "".
inline constexpr std::string_view GID_NULL_NAME{"\0\0\0\0", 4};

// Named constants of the binding.
inline constexpr int GID_POST_ASCII = 0, GID_POST_ASCII_ZIPPED = 1, GID_POST_BINARY = 2;
inline constexpr int GID_SCALAR = 0, GID_VECTOR = 1, GID_MATRIX = 2, GID_PLAINDEFMATRIX = 3,
                     GID_MAINMATRIX = 4, GID_LOCALAXES = 5;
inline constexpr int GID_ONNODES = 0, GID_ONGAUSSPOINTS = 1;
inline constexpr int GID_NOELEMENT = 0, GID_POINT = 1, GID_LINEAR = 2, GID_TRIANGLE = 3,
                     GID_QUADRILATERAL = 4, GID_TETRAHEDRA = 5, GID_HEXAHEDRA = 6, GID_PRISM = 7,
                     GID_PYRAMID = 8, GID_SPHERE = 9, GID_CIRCLE = 10;

inline constexpr std::size_t GID_TEXT_BUFFER = 1024;  // names, with their NUL
inline constexpr std::size_t GID_NAME_BUFFER = 64;    // optional and component names

// Text conversion: trimmed text plus NUL in buf (cut to fit). Returns buf.
const char* C_STRING(std::string_view text, std::span<char> buf);
// Optional-name conversion: nullptr for GID_NULL_NAME (four NULs, then only
// blanks), otherwise the trimmed text plus NUL in buf.
const char* C_PTR_STRING(std::string_view text, std::span<char> buf);

bool GID_POSTMODE_EQUAL(int a, int b);

// ---- with-handle procedures ----
GiDFile GID_FOPENPOSTMESHFILE(std::string_view name, int mode);
GiDFile GID_FOPENPOSTRESULTFILE(std::string_view name, int mode);
int GID_FBEGINMESHGROUP(GiDFile fd, std::string_view name);
int GID_FBEGINMESH(GiDFile fd, std::string_view name, int dimension, int elemType, int nnode);
int GID_FBEGINMESHCOLOR(GiDFile fd, std::string_view name, int dimension, int elemType, int nnode, double red,
                        double green, double blue);
int GID_FWRITECOORDINATES3D(GiDFile fd, int id, double x, double y, double z);
// Size 2: plane coordinates; 3: 3D; any other size writes nothing.
int GID_FWRITECOORDINATES_F(GiDFile fd, int id, std::span<const double> xyz);
// nodes[0..k-1] then the material; k must be the mesh's nodes per element.
int GID_FWRITEELEMENTMAT_F(GiDFile fd, int id, std::span<const int> nodes, int material);
int GID_FBEGINGAUSSPOINT(GiDFile fd, std::string_view name, int elemType, std::string_view meshName,
                         int npoints, int nodesIncluded, int internalCoord);
int GID_FBEGINRANGETABLE(GiDFile fd, std::string_view name);
int GID_FWRITEMINRANGE(GiDFile fd, double max, std::string_view name);
int GID_FWRITERANGE(GiDFile fd, double min, double max, std::string_view name);
int GID_FWRITEMAXRANGE(GiDFile fd, double min, std::string_view name);
int GID_FBEGINRESULT(GiDFile fd, std::string_view result, std::string_view analysis, double step, int type,
                     int location, std::string_view gaussName, std::string_view rangeTable, int n,
                     std::span<const std::string_view> comp);
int GID_FBEGINRESULTHEADER(GiDFile fd, std::string_view result, std::string_view analysis, double step,
                           int type, int location, std::string_view gaussName);
int GID_FRESULTCOMPONENTS(GiDFile fd, int n, std::span<const std::string_view> comp);
int GID_FRESULTCOMPONENTS(GiDFile fd, int n, std::span<const std::string> comp);
int GID_FRESULTCOMPONENTS(GiDFile fd, int n, std::initializer_list<std::string_view> comp);
int GID_FBEGINONMESHGROUP(GiDFile fd, std::string_view name);
int GID_FWRITE3DVECTOR(GiDFile fd, int id, double x, double y, double z);
// Size 2: plane vector; 3: 3D vector; any other size writes nothing.
int GID_FWRITEVECTOR_F(GiDFile fd, int id, std::span<const double> v);
int GID_FWRITEVECTORMODULE_F(GiDFile fd, int id, std::span<const double, 4> v);

// ---- global-file procedures (the files opened by the global opens) ----
int GID_OPENPOSTMESHFILE(std::string_view name, int mode);    // 0 on success
int GID_OPENPOSTRESULTFILE(std::string_view name, int mode);  // 0 on success
int GID_CLOSEPOSTMESHFILE();
int GID_CLOSEPOSTRESULTFILE();
int GID_BEGINMESHGROUP(std::string_view name);
int GID_BEGINMESH(std::string_view name, int dimension, int elemType, int nnode);
int GID_BEGINMESHCOLOR(std::string_view name, int dimension, int elemType, int nnode, double red,
                       double green, double blue);
int GID_WRITECOORDINATES3D(int id, double x, double y, double z);
int GID_WRITECOORDINATES_F(int id, std::span<const double> xyz);
int GID_WRITEELEMENTMAT_F(int id, std::span<const int> nodes, int material);
int GID_BEGINGAUSSPOINT(std::string_view name, int elemType, std::string_view meshName, int npoints,
                        int nodesIncluded, int internalCoord);
int GID_BEGINRANGETABLE(std::string_view name);
int GID_WRITEMINRANGE(double max, std::string_view name);
int GID_WRITERANGE(double min, double max, std::string_view name);
int GID_WRITEMAXRANGE(double min, std::string_view name);
int GID_ENDRANGETABLE();
int GID_BEGINRESULT(std::string_view result, std::string_view analysis, double step, int type, int location,
                    std::string_view gaussName, std::string_view rangeTable, int n,
                    std::span<const std::string_view> comp);
int GID_BEGINRESULTHEADER(std::string_view result, std::string_view analysis, double step, int type,
                          int location, std::string_view gaussName);
int GID_RESULTCOMPONENTS(int n, std::span<const std::string_view> comp);
int GID_RESULTCOMPONENTS(int n, std::initializer_list<std::string_view> comp);
int GID_BEGINONMESHGROUP(std::string_view name);
int GID_WRITESCALAR(int id, double v);
int GID_WRITE3DVECTOR(int id, double x, double y, double z);
int GID_WRITEVECTOR_F(int id, std::span<const double> v);
int GID_WRITEVECTORMODULE_F(int id, std::span<const double, 4> v);
int GID_ENDRESULT();

// ---- unit WRITERESULTSGID (micro results) ----
int WRITESCALAR(GiDFile fd, int id, double value);
// 3 values: a vector; 6 values in the program's order xx, yy, xy, zz, xz, yz:
// a 3D matrix xx, yy, zz, xy, xz, yz; any other size writes nothing.
int WRITEVECTOR(GiDFile fd, int id, std::span<const double> results);

}  // namespace zelk
