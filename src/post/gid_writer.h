// Our GiD post-process writer: mesh and result files in ASCII, compressed
// ASCII (one gzip stream) and binary (gzip'ed little-endian records), the
// first generation of the format ("GiD Post Results File 1.0", reals as %g,
// binary header "GiDPostEx1.1", default material 1).
//
// Files are addressed by handles counted up from 1 in order of opening; 0
// is a failed open and -1 a file never opened. An operation on a handle the
// table does not hold writes nothing and returns -8. Names are C strings;
// a null pointer is an absent optional name.
#pragma once

#include <cstdint>
#include <string>

namespace zelk::gid {

// A file handle as the program keeps it: -1 until an open assigns it.
struct GiDFile {
  std::int32_t fileId = -1;
};

enum PostMode : int { Ascii = 0, AsciiZipped = 1, Binary = 2 };
enum ResultType : int {
  Scalar = 0,
  Vector = 1,
  Matrix = 2,
  PlainDeformationMatrix = 3,
  MainMatrix = 4,
  LocalAxes = 5
};
enum ResultLocation : int { OnNodes = 0, OnGaussPoints = 1 };
enum ElementType : int {
  NoElement = 0,
  Point = 1,
  Linear = 2,
  Triangle = 3,
  Quadrilateral = 4,
  Tetrahedra = 5,
  Hexahedra = 6,
  Prism = 7,
  Pyramid = 8,
  Sphere = 9,
  Circle = 10
};

constexpr int UnknownHandle = -8;

// Prepares the handle table; a repeated call keeps the files already open.
void init();
bool initialized();
// Closes every open file (trailers written) and forgets the table; tests.
void reset();
// Closes every open file; the table stays initialised.
void closeAll();
// "file X: write failed" for the first file whose writes or close failed
// since the last reset; empty when every byte went out.
std::string writeFailure();

// Open returns the new handle, or fileId 0 on failure (file cannot be
// created, mode not 0/1/2, or a binary mesh file: binary meshes live in the
// result file). A result file gets its header at once.
GiDFile openPostMeshFile(const char* name, int mode);
GiDFile openPostResultFile(const char* name, int mode);
// Reopens an existing result file to go on writing after what it holds:
// the file is first cut back to `length` bytes (a position resumePoint gave),
// or kept whole when `length` is negative. Writes no header. A compressed
// file gets a new gzip member. Fails (fileId 0) when the file is missing or
// shorter than `length`, or for a mode other than 0/1/2.
GiDFile appendPostResultFile(const char* name, int mode, long long length);
// Makes what was written so far whole on disk (text flushed, a compressed
// stream's gzip member finished; later writes start a new member) and
// returns the file's length in bytes: a point appendPostResultFile can cut
// back to. Negative for an unknown handle or a failed write.
long long resumePoint(GiDFile fd);
int close(GiDFile fd);
// Pushes buffered text to the file; a compressed stream stays one member.
int flush(GiDFile fd);
bool isOpen(GiDFile fd);
int postMode(GiDFile fd);   // -1 when the handle is unknown
int meshNodes(GiDFile fd);  // nodes per element of the current mesh; 0 when unknown

// The single global mesh and result files of the handle-less calls. The
// open functions return 0 on success. Mesh operations of the global form
// go to the global mesh file, or to the global result file when no mesh
// file is open.
int openGlobalMeshFile(const char* name, int mode);
int openGlobalResultFile(const char* name, int mode);
int closeGlobalMeshFile();
int closeGlobalResultFile();
GiDFile globalMeshFile();
GiDFile globalResultFile();

// Meshes.
int beginMeshGroup(GiDFile fd, const char* name);
int beginMesh(GiDFile fd, const char* name, int dimension, int elementType, int nnode);
int beginMeshColor(GiDFile fd, const char* name, int dimension, int elementType, int nnode, double red,
                   double green, double blue);
int endMesh(GiDFile fd);  // writes nothing
int beginCoordinates(GiDFile fd);
int endCoordinates(GiDFile fd);
int writeCoordinates(GiDFile fd, int id, double x, double y, double z);
int writeCoordinates2D(GiDFile fd, int id, double x, double y);
int beginElements(GiDFile fd);
int endElements(GiDFile fd);
// nodes[0..nnode-1] followed by the material in nodes[nnode].
int writeElementMat(GiDFile fd, int id, const int* nodesAndMaterial);

// Gauss-point sets. A null or empty mesh name names no mesh.
int beginGaussPoint(GiDFile fd, const char* name, int elementType, const char* meshName, int npoints,
                    int nodesIncluded, int internalCoord);
int endGaussPoint(GiDFile fd);

// Range tables.
int beginRangeTable(GiDFile fd, const char* name);
int writeMinRange(GiDFile fd, double max, const char* name);  // no lower bound
int writeRange(GiDFile fd, double min, double max, const char* name);
int writeMaxRange(GiDFile fd, double min, const char* name);  // no upper bound
int endRangeTable(GiDFile fd);

// Results. The one-call header writes its range table and component names
// and the "Values" line at once; the header-plus-attribute form writes
// "Values" before the first row (or at the end of a result without rows).
int beginResult(GiDFile fd, const char* result, const char* analysis, double step, int type, int location,
                const char* gaussName, const char* rangeTable, int ncomp, const char* const* comps);
int beginResultHeader(GiDFile fd, const char* result, const char* analysis, double step, int type,
                      int location, const char* gaussName);
int resultRange(GiDFile fd, const char* rangeTable);
// n <= 0 writes nothing; the names are kept up to the first null one.
int resultComponents(GiDFile fd, int n, const char* const* comps);
int resultValues(GiDFile fd);  // the values marker: writes nothing
int beginOnMeshGroup(GiDFile fd, const char* name);
int endResult(GiDFile fd);

// Value rows. On Gauss points the caller repeats the element number for
// each point; the id is written only when it differs from the row before.
int writeScalar(GiDFile fd, int id, double v);
int write2DVector(GiDFile fd, int id, double x, double y);
int writeVector(GiDFile fd, int id, double x, double y, double z);
int writeVectorModule(GiDFile fd, int id, double x, double y, double z, double mod);
// Six values in the order the caller gives them.
int write3DMatrix(GiDFile fd, int id, double v1, double v2, double v3, double v4, double v5, double v6);
int writeLocalAxes(GiDFile fd, int id, double e1, double e2, double e3);

// Names as written in files; "" for codes outside the tables.
const char* elementTypeName(int type);
const char* resultTypeName(int type);

}  // namespace zelk::gid
