/*
 * Writes GiD mesh and result files through integer handles kept in one process-wide table. An open
 * call enters a PostFile there; later calls look it up by handle, build a text line or binary
 * record and append it to that file's buffer, which drains to disk directly or through gzip. Call
 * order matters: beginMesh sets the node count that element rows read, and a result header clears
 * the remembered row id and arms the "Values" line before rows arrive. Write errors stick to the
 * file and surface when it is flushed, measured or closed.
 */
#include "post/gid_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "post/gzip_stream.h"

namespace zelk::gid {

namespace {

constexpr const char* kResultHeader = "GiD Post Results File 1.0";
constexpr const char* kBinaryHeader = "GiDPostEx1.1";
// First four bytes of a binary result file, 1D 09 00 00 as stored here; swapped byte order would
// give a reader another number.
constexpr std::int32_t kByteOrderCheck = 2333;
constexpr int kDefaultMaterial = 1;
// A threshold, not a cap: data is appended before the size is tested, so the buffer can pass 65536
// bytes by the last piece added.
constexpr std::size_t kDrainAt = 1 << 16;

// Text lines are built piece by piece in one reused string.
struct Text {
  std::string s;
  Text& operator<<(const char* t) {
    s.append(t);
    return *this;
  }
  Text& operator<<(char c) {
    s.push_back(c);
    return *this;
  }
  Text& operator<<(int v) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    s.append(b, r.ptr);
    return *this;
  }
};

struct G {  // a real as %g
  double v;
};
struct Step {  // the step value, %.16g
  double v;
};
struct Quoted {  // a name in double quotes, any quote inside turned into an apostrophe
  const char* s;
};

// Six significant digits at most: 1234567 is written as 1.23457e+06.
Text& operator<<(Text& t, G g) {
  char b[40];
  int n = std::snprintf(b, sizeof b, "%g", g.v);
  t.s.append(b, static_cast<std::size_t>(n));
  return t;
}
// Sixteen digits keep close steps apart: 100000.1 and 100000.2 would both come out as 100000 under
// %g.
Text& operator<<(Text& t, Step g) {
  char b[40];
  int n = std::snprintf(b, sizeof b, "%.16g", g.v);
  t.s.append(b, static_cast<std::size_t>(n));
  return t;
}
// An inner quote would end the name early for a reader, so a"b is written as "a'b". A null name
// still gives an empty pair of quotes.
Text& operator<<(Text& t, Quoted q) {
  t.s.push_back('"');
  if (q.s)
    for (const char* p = q.s; *p; ++p) t.s.push_back(*p == '"' ? '\'' : *p);
  t.s.push_back('"');
  return t;
}

bool present(const char* s) { return s && *s; }

// One open file: text or binary bytes gathered in a buffer and drained to
// the file, through the gzip stream in the compressed modes.
struct PostFile {
  std::string name;
  int mode = Ascii;
  std::FILE* file = nullptr;
  // Null in Ascii mode, which is how drain and the closing code tell plain files from compressed
  // ones.
  std::unique_ptr<GzipStream> zipped;
  std::string buf;
  // Never cleared once set, so one failed write makes every later flush, resumePoint and close of
  // this file report failure.
  bool ioFailed = false;

  int nnode = 0;            // nodes per element of the current mesh
  bool haveLastId = false;  // id of the previous value row in this block
  int lastId = 0;
  bool valuesPending = false;  // "Values" still to come before the first row
  Text text;                   // the line being built

  // Hands out the one shared line buffer, so a line must be emitted before the next one is
  // started.
  Text& start() {
    text.s.clear();
    return text;
  }
  void emit() { line(text.s); }

  bool binary() const { return mode == Binary; }

  void drain() {
    if (buf.empty()) return;
    if (zipped) {
      if (!zipped->write(buf.data(), buf.size())) ioFailed = true;
    } else if (file) {
      if (std::fwrite(buf.data(), 1, buf.size(), file) != buf.size()) ioFailed = true;
    }
    // Cleared even after a failed write: the bytes are not tried again, and ioFailed keeps the
    // record of the loss.
    buf.clear();
  }
  void bytes(const void* p, std::size_t n) {
    buf.append(static_cast<const char*>(p), n);
    if (buf.size() >= kDrainAt) drain();
  }
  // Text modes: one line. Binary mode: the same text as a counted string.
  void line(const std::string& s) {
    if (binary()) {
      str(s.c_str());
    } else {
      buf += s;
      buf += '\n';
      if (buf.size() >= kDrainAt) drain();
    }
  }
  void i32(std::int32_t v) { bytes(&v, 4); }  // x86-64: little-endian in memory
  // Binary reals are narrowed to single precision, about seven significant digits.
  void f32(double v) {
    float f = static_cast<float>(v);
    bytes(&f, 4);
  }
  void str(const char* s) {
    // The count includes the closing zero byte: "Values" is stored as the number 7 followed by 7
    // bytes.
    std::int32_t len = static_cast<std::int32_t>(std::strlen(s) + 1);
    i32(len);
    bytes(s, static_cast<std::size_t>(len));
  }
  // Takes a file just opened (false when it did not open), through a gzip
  // stream in the compressed modes.
  bool attach(std::FILE* f) {
    // The mode must be set before this call, since it decides here whether a gzip stream is put in
    // front of the file.
    file = f;
    if (!file) return false;
    if (mode != Ascii) zipped = std::make_unique<GzipStream>(file);
    return true;
  }
  // The order is fixed: buffered bytes go into the stream, the gzip member gets its trailer, the
  // stream is dropped, and only then is the file under it closed. The result is -1 also when an
  // earlier write failed and the close itself went well.
  int closeStream() {
    drain();
    int rc = 0;
    if (zipped && !zipped->endMember()) rc = -1;
    zipped.reset();
    if (file && std::fclose(file) != 0) rc = -1;
    file = nullptr;
    return ioFailed ? -1 : rc;
  }
};

struct Table {
  bool ready = false;
  std::string failure;  // the first file a write or close failed on
  // Counting from 1 leaves 0 for a failed open and -1 for a handle never assigned. Closing a file
  // does not free its number.
  std::int32_t next = 1;
  GiDFile globalMesh{-1}, globalResult{-1};
  // Ordered by handle, so closeAll goes through the files in order of opening.
  std::map<std::int32_t, std::unique_ptr<PostFile>> files;
  // Files left open when the process ends still get their trailers.
  ~Table() {
    for (auto& [h, f] : files) f->closeStream();
  }
};

Table& table() {
  static Table t;
  return t;
}

// The pointer is borrowed from the table and is good only until close, closeAll or reset removes
// the entry.
PostFile* find(GiDFile fd) {
  Table& t = table();
  if (!t.ready) return nullptr;
  auto it = t.files.find(fd.fileId);
  return it == t.files.end() ? nullptr : it->second.get();
}

bool validMode(int mode) { return mode == Ascii || mode == AsciiZipped || mode == Binary; }

GiDFile enter(std::unique_ptr<PostFile> f) {
  Table& t = table();
  GiDFile fd{t.next++};
  t.files[fd.fileId] = std::move(f);
  return fd;
}

GiDFile openFile(const char* name, int mode, bool result) {
  // Bad arguments are turned away before init, so they neither ready the table nor touch a file on
  // disk.
  if (!name || !validMode(mode)) return {0};
  if (!result && mode == Binary) return {0};
  init();
  auto f = std::make_unique<PostFile>();
  f->name = name;
  f->mode = mode;
  // An existing file of that name is emptied. A failed open uses up no handle, since the number is
  // given out only in enter.
  if (!f->attach(std::fopen(name, "w"))) return {0};
  if (result) {
    if (mode == Binary) {
      f->i32(kByteOrderCheck);
      f->str(kBinaryHeader);
    } else {
      f->line(kResultHeader);
    }
  }
  return enter(std::move(f));
}

// The id of a value row, written only when it differs from the previous
// row's. Begins the "Values" section when the header left it pending.
void rowStart(PostFile& f, int id) {
  if (f.valuesPending) {
    f.line(f.binary() ? "Values -1 Indexed" : "Values");
    f.valuesPending = false;
  }
  // For element 7 with three Gauss points, text rows read "7 1.5", " 1.6", " 1.7": only the first
  // carries the id. Block starts and ends clear haveLastId, so a new block repeats the id even if
  // it equals the last one written.
  bool newId = !f.haveLastId || f.lastId != id;
  f.haveLastId = true;
  f.lastId = id;
  // Started after the "Values" line has gone out. In text modes the row is left unfinished here,
  // and valueRow adds the numbers and emits it.
  Text& t = f.start();
  if (f.binary()) {
    if (newId) f.i32(id);
  } else if (newId) {
    t << id;
  }
}

// Text and binary columns are passed apart because binary vector rows carry more numbers than
// their text form.
int valueRow(GiDFile fd, int id, std::initializer_list<double> text, std::initializer_list<double> bin) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  rowStart(*f, id);
  if (f->binary()) {
    for (double v : bin) f->f32(v);
  } else {
    for (double v : text) f->text << ' ' << G{v};
    f->emit();
  }
  return 0;
}

int fixedLine(GiDFile fd, const char* s) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->line(s);
  return 0;
}

// "<keyword> "<name>"", the form of several header lines.
int namedLine(GiDFile fd, const char* keyword, const char* name) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->start() << keyword << ' ' << Quoted{name};
  f->emit();
  return 0;
}

// Reads nnode entries of the array, plus one more when the material is included. With nnode 3, id
// 9 and nodes {4, 5, 6, 2} the text line is "9 4 5 6 2". A binary record has a material field
// either way, filled with the default when none is given.
int element(GiDFile fd, int id, const int* nodes, bool withMaterial) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  if (f->binary()) {
    f->i32(id);
    for (int i = 0; i < f->nnode; ++i) f->i32(nodes[i]);
    f->i32(withMaterial ? nodes[f->nnode] : kDefaultMaterial);
  } else {
    Text& t = f->start();
    t << id;
    int n = f->nnode + (withMaterial ? 1 : 0);
    for (int i = 0; i < n; ++i) t << ' ' << nodes[i];
    f->emit();
  }
  return 0;
}

}  // namespace

const char* elementTypeName(int type) {
  static const char* names[] = {"",          "Point", "Linear",  "Triangle", "Quadrilateral", "Tetrahedra",
                                "Hexahedra", "Prism", "Pyramid", "Sphere",   "Circle"};
  return (type >= 0 && type <= 10) ? names[type] : "";
}

const char* resultTypeName(int type) {
  static const char* names[] = {"Scalar",     "Vector",   "Matrix", "PlainDeformationMatrix",
                                "MainMatrix", "LocalAxes"};
  return (type >= 0 && type <= 5) ? names[type] : "";
}

void init() { table().ready = true; }
bool initialized() { return table().ready; }

// Keeps the first file that did not reach the disk, for writeFailure.
int noteFailure(const PostFile& f, int rc) {
  Table& t = table();
  if (rc != 0 && t.failure.empty()) t.failure = "file " + f.name + ": write failed";
  return rc;
}

// The failure text survives and the handle count goes on, so a handle kept from before stays
// unknown instead of matching a file opened later.
void closeAll() {
  Table& t = table();
  for (auto& [h, f] : t.files) noteFailure(*f, f->closeStream());
  t.files.clear();
}

std::string writeFailure() { return table().failure; }

// Read writeFailure before calling this, because failures met while closing are wiped too. Old
// handles must be dropped, as counting starts again at 1.
void reset() {
  closeAll();
  Table& t = table();
  t.ready = false;
  t.failure.clear();
  t.next = 1;
  t.globalMesh = {-1};
  t.globalResult = {-1};
}

int openGlobalMeshFile(const char* name, int mode) {
  GiDFile fd = openPostMeshFile(name, mode);
  // After a failed open this holds 0, which matches no file, so globalMeshFile falls back to the
  // result file.
  table().globalMesh = fd;
  return fd.fileId > 0 ? 0 : 1;
}

int openGlobalResultFile(const char* name, int mode) {
  GiDFile fd = openPostResultFile(name, mode);
  table().globalResult = fd;
  return fd.fileId > 0 ? 0 : 1;
}

int closeGlobalMeshFile() {
  int rc = close(table().globalMesh);
  table().globalMesh = {-1};
  return rc;
}

int closeGlobalResultFile() {
  int rc = close(table().globalResult);
  table().globalResult = {-1};
  return rc;
}

GiDFile globalMeshFile() {
  Table& t = table();
  // The result handle is returned unchecked; if that file is not open either, the operation using
  // it reports UnknownHandle.
  return find(t.globalMesh) ? t.globalMesh : t.globalResult;
}

GiDFile globalResultFile() { return table().globalResult; }

GiDFile openPostMeshFile(const char* name, int mode) { return openFile(name, mode, false); }
GiDFile openPostResultFile(const char* name, int mode) { return openFile(name, mode, true); }

GiDFile appendPostResultFile(const char* name, int mode, long long length) {
  if (!name || !validMode(mode)) return {0};
  namespace fs = std::filesystem;
  std::error_code ec;
  // Asking for the size first also catches a missing file, which opening in append mode would
  // otherwise create.
  const std::uintmax_t size = fs::file_size(name, ec);
  if (ec) return {0};
  if (length >= 0) {
    // Cutting cannot make a file longer: a shorter file is not the one saved.
    if (static_cast<std::uintmax_t>(length) > size) return {0};
    if (static_cast<std::uintmax_t>(length) < size) {
      fs::resize_file(name, static_cast<std::uintmax_t>(length), ec);
      if (ec) return {0};
    }
  }
  init();
  auto f = std::make_unique<PostFile>();
  f->name = name;
  f->mode = mode;
  // A compressed file goes on in a new gzip member; readers take the
  // members as one stream.
  if (!f->attach(std::fopen(name, "a"))) return {0};
  // Positions are asked for later: start them at the end, not at 0.
  if (std::fseek(f->file, 0, SEEK_END) != 0) {
    // The PostFile destructor does not close the raw file pointer, so this path closes it by hand,
    // after dropping the stream that uses it.
    f->zipped.reset();
    std::fclose(f->file);
    return {0};
  }
  return enter(std::move(f));
}

// Callers must test for a negative result before storing it: appendPostResultFile takes a negative
// length to mean keep the whole file.
long long resumePoint(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->drain();
  // The member ends with its trailer; the next write opens a new one.
  if ((f->zipped && !f->zipped->endMember()) || std::fflush(f->file) != 0) f->ioFailed = true;
  // The position is asked for last, once the buffer, the gzip trailer and the C library's own
  // buffer have all gone out; earlier it would fall short of the data.
  const long long at = f->ioFailed ? -1 : static_cast<long long>(ftello(f->file));
  return at < 0 ? -1 : at;
}

int close(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // The failure is noted before the erase, which destroys the PostFile and its name. Closing the
  // same handle again gives UnknownHandle.
  int rc = noteFailure(*f, f->closeStream());
  table().files.erase(fd.fileId);
  return rc;
}

int flush(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->drain();
  // The gzip member stays open here, so unlike resumePoint this does not leave a place where a
  // compressed file can be cut and continued.
  if ((f->zipped && !f->zipped->syncFlush()) || std::fflush(f->file) != 0) f->ioFailed = true;
  return f->ioFailed ? -1 : 0;
}

bool isOpen(GiDFile fd) { return find(fd) != nullptr; }

int meshNodes(GiDFile fd) {
  PostFile* f = find(fd);
  return f ? f->nnode : 0;
}

int postMode(GiDFile fd) {
  PostFile* f = find(fd);
  return f ? f->mode : -1;
}

int beginMeshGroup(GiDFile fd, const char* name) { return namedLine(fd, "Group", name); }

int beginMesh(GiDFile fd, const char* name, int dimension, int elementType, int nnode) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // Kept until the next beginMesh, because endMesh does not clear it; element rows written in
  // between all use this count.
  f->nnode = nnode;
  f->start() << "MESH " << Quoted{name} << " dimension " << dimension << " ElemType "
             << elementTypeName(elementType) << " Nnode " << nnode;
  f->emit();
  return 0;
}

int beginMeshColor(GiDFile fd, const char* name, int dimension, int elementType, int nnode, double red,
                   double green, double blue) {
  int rc = beginMesh(fd, name, dimension, elementType, nnode);
  if (rc != 0) return rc;
  // Needs no null check, since beginMesh has just found the same handle.
  PostFile* f = find(fd);
  f->start() << "# color " << G{red} << ' ' << G{green} << ' ' << G{blue};
  f->emit();
  return 0;
}

int endMesh(GiDFile fd) { return find(fd) ? 0 : UnknownHandle; }

int beginCoordinates(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->haveLastId = false;
  f->line(f->binary() ? "Coordinates -1 Indexed" : "Coordinates");
  return 0;
}

int endCoordinates(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->haveLastId = false;
  f->line("End Coordinates");
  return 0;
}

int writeCoordinates(GiDFile fd, int id, double x, double y, double z) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  if (f->binary()) {
    f->i32(id);
    f->f32(x);
    f->f32(y);
    f->f32(z);
  } else {
    f->start() << id << ' ' << G{x} << ' ' << G{y} << ' ' << G{z};
    f->emit();
  }
  return 0;
}

int writeCoordinates2D(GiDFile fd, int id, double x, double y) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // Binary coordinate records have a fixed width of one id and three reals, so a plane point is
  // stored with z = 0.
  if (f->binary()) return writeCoordinates(fd, id, x, y, 0.0);
  f->start() << id << ' ' << G{x} << ' ' << G{y};
  f->emit();
  return 0;
}

int beginElements(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->line(f->binary() ? "Elements -1 Indexed" : "Elements");
  return 0;
}

int endElements(GiDFile fd) { return fixedLine(fd, "End Elements"); }

int writeElementMat(GiDFile fd, int id, const int* nodesAndMaterial) {
  return element(fd, id, nodesAndMaterial, true);
}

int beginGaussPoint(GiDFile fd, const char* name, int elementType, const char* meshName, int npoints,
                    int nodesIncluded, int internalCoord) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  Text& t = f->start();
  t << "GaussPoints " << Quoted{name} << " ElemType " << elementTypeName(elementType);
  if (present(meshName)) t << ' ' << Quoted{meshName};
  f->emit();
  f->start() << "Number Of Gauss Points: " << npoints;
  f->emit();
  // The nodes line is written for line elements only; for other types nodesIncluded has no effect.
  if (elementType == Linear) f->line(nodesIncluded ? "  Nodes included" : "  Nodes not included");
  f->line(internalCoord ? "Natural Coordinates: Internal" : "Natural Coordinates: Given");
  return 0;
}

int endGaussPoint(GiDFile fd) { return fixedLine(fd, "End GaussPoints"); }

int beginRangeTable(GiDFile fd, const char* name) { return namedLine(fd, "ResultRangesTable", name); }

int writeMinRange(GiDFile fd, double max, const char* name) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // The lower bound is left blank: max 0.5 and name low give " - 0.5 : "low"".
  f->start() << " - " << G{max} << " : " << Quoted{name};
  f->emit();
  return 0;
}

int writeRange(GiDFile fd, double min, double max, const char* name) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  f->start() << ' ' << G{min} << " - " << G{max} << " : " << Quoted{name};
  f->emit();
  return 0;
}

int writeMaxRange(GiDFile fd, double min, const char* name) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // The upper bound is left blank: min 2 and name high give "2 - : "high"".
  f->start() << G{min} << " - : " << Quoted{name};
  f->emit();
  return 0;
}

int endRangeTable(GiDFile fd) { return fixedLine(fd, "End ResultRangesTable"); }

int beginResultHeader(GiDFile fd, const char* result, const char* analysis, double step, int type,
                      int location, const char* gaussName) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  Text& t = f->start();
  t << "Result " << Quoted{result} << ' ' << Quoted{analysis} << ' ' << Step{step} << ' '
    << resultTypeName(type) << ' ' << (location == OnGaussPoints ? "OnGaussPoints" : "OnNodes");
  if (location == OnGaussPoints && gaussName) t << ' ' << Quoted{gaussName};
  f->emit();
  f->haveLastId = false;
  // Holding back the "Values" line leaves room for resultRange and resultComponents, which must be
  // called before the first row.
  f->valuesPending = true;
  return 0;
}

int resultRange(GiDFile fd, const char* rangeTable) { return namedLine(fd, "ResultRangesTable", rangeTable); }

int resultComponents(GiDFile fd, int n, const char* const* comps) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // Tested after the handle, so an unknown handle is reported even when there are no names to
  // write.
  if (n <= 0 || !comps || !comps[0]) return 0;
  Text& t = f->start();
  t << "ComponentNames";
  for (int i = 0; i < n && comps[i]; ++i) t << ' ' << Quoted{comps[i]};
  f->emit();
  return 0;
}

int resultValues(GiDFile fd) { return find(fd) ? 0 : UnknownHandle; }

int beginResult(GiDFile fd, const char* result, const char* analysis, double step, int type, int location,
                const char* gaussName, const char* rangeTable, int ncomp, const char* const* comps) {
  int rc = beginResultHeader(fd, result, analysis, step, type, location, gaussName);
  if (rc != 0) return rc;
  PostFile* f = find(fd);
  if (present(rangeTable)) resultRange(fd, rangeTable);
  resultComponents(fd, ncomp, comps);
  f->line(f->binary() ? "Values -1 Indexed" : "Values");
  // The header call armed the pending line; without clearing it the first row would write "Values"
  // a second time.
  f->valuesPending = false;
  return 0;
}

int beginOnMeshGroup(GiDFile fd, const char* name) { return namedLine(fd, "OnGroup", name); }

int endResult(GiDFile fd) {
  PostFile* f = find(fd);
  if (!f) return UnknownHandle;
  // A result without rows still gets its "Values" line: GiD cannot read
  // "End Values" without it.
  if (f->valuesPending) {
    f->line(f->binary() ? "Values -1 Indexed" : "Values");
    f->valuesPending = false;
  }
  // In binary the -1 stands where the next row's id would be and so marks the end of the rows.
  if (f->binary()) f->i32(-1);
  f->line("End Values");
  f->haveLastId = false;
  return 0;
}

int writeScalar(GiDFile fd, int id, double v) { return valueRow(fd, id, {v}, {v}); }

int write2DVector(GiDFile fd, int id, double x, double y) {
  // Binary rows are filled up to three components and the length: (3, 4) is stored as 3, 4, 0, 5,
  // while the text row has just 3 and 4.
  return valueRow(fd, id, {x, y}, {x, y, 0.0, std::sqrt(x * x + y * y)});
}

int writeVector(GiDFile fd, int id, double x, double y, double z) {
  return valueRow(fd, id, {x, y, z}, {x, y, z, std::sqrt(x * x + y * y + z * z)});
}

int writeVectorModule(GiDFile fd, int id, double x, double y, double z, double mod) {
  // The modulus is written as the caller gives it, not computed, and unlike writeVector it also
  // appears in the text row.
  return valueRow(fd, id, {x, y, z, mod}, {x, y, z, mod});
}

int write3DMatrix(GiDFile fd, int id, double v1, double v2, double v3, double v4, double v5, double v6) {
  return valueRow(fd, id, {v1, v2, v3, v4, v5, v6}, {v1, v2, v3, v4, v5, v6});
}

int writeLocalAxes(GiDFile fd, int id, double e1, double e2, double e3) {
  return valueRow(fd, id, {e1, e2, e3}, {e1, e2, e3});
}

}  // namespace zelk::gid
