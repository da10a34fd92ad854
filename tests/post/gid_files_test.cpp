// The GiD writer and its binding, checked on the bytes GiD reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "post/gidpost.h"
#include "support/scratch_dir.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;

// Drives the GiD writer through its two layers, the gid functions and the GID_ binding, and
// compares the files it leaves with literal text or with values decoded from the binary stream. A
// test calls gid::init, opens a file for a handle, writes meshes, Gauss-point sets and results
// through that handle, closes it and only then reads the file back. writeModel and writeStep
// supply the content several tests share, and BinReader walks decompressed bytes in the order they
// were written. Open files and handle numbers live in the library rather than in the handle, so
// the fixture resets it around each test. Later tests cover cutting a file back to a resume point
// and devices that accept no data.
class GidFiles : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so each gets its own directory object. Names
  // such as g.post.res and full.post.res recur between tests, and create_symlink throws if its
  // name already exists.
  testsupport::ScratchDir dir{"zelk-gid"};
  // Handle numbers run on from one open to the next, so without a reset the checks for fileId 1
  // would depend on which tests ran before.
  void SetUp() override { gid::reset(); }
  // Runs before dir is destroyed, and also when a failed ASSERT has left the test body early with
  // files still open.
  void TearDown() override { gid::reset(); }
};

std::string slurp(const std::string& name) { return testsupport::readFile(name); }

// The loop ends both at the end of the data (0) and on an error (negative), so a damaged stream
// returns what was decoded up to there. gunzipWhole below tells the two apart.
std::string gunzip(const std::string& name) {
  gzFile z = gzopen(name.c_str(), "rb");
  std::string out;
  char buf[4096];
  int n;
  while ((n = gzread(z, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  gzclose(z);
  return out;
}

std::vector<std::string> lines(const std::string& s) { return testsupport::splitLines(s); }

// Two tetrahedra sharing a face, written as the 3D program writes them: a
// mesh with materials, one Gauss-point set, displacements on nodes and a
// stress tensor on four Gauss points per element, names padded with blanks.
const double kXYZ[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1.5}, {1, 1, 1}};
// Four node numbers, counted from 1, then the material number: element 1 joins nodes 1 to 4 and
// has material 7.
const int kConn[2][5] = {{1, 2, 3, 4, 7}, {2, 3, 4, 5, 8}};

// mesh and res may be the same handle, which is how the binary test puts the mesh in the result
// file; the mesh is therefore finished before the first Gauss-point line. Neither file is closed
// here, so callers can append further results.
void writeModel(GiDFile mesh, GiDFile res) {
  // Callers have already called init to open their files; a repeated call keeps those files.
  gid::init();
  GID_FBEGINMESH(mesh, "solid     ", 3, GID_TETRAHEDRA, 4);
  gid::beginCoordinates(mesh);
  for (int i = 0; i < 5; ++i) GID_FWRITECOORDINATES3D(mesh, i + 1, kXYZ[i][0], kXYZ[i][1], kXYZ[i][2]);
  gid::endCoordinates(mesh);
  gid::beginElements(mesh);
  for (int e = 0; e < 2; ++e) gid::writeElementMat(mesh, e + 1, kConn[e]);
  gid::endElements(mesh);
  // No result header is open at this point, and the expected texts show no "Values" line after
  // "End Elements", so this call must leave no trace.
  gid::resultValues(mesh);
  // The blank mesh name has to vanish: the expected line ends after the element type, with no
  // empty pair of quotes. The final 1 goes with "Natural Coordinates: Internal".
  GID_FBEGINGAUSSPOINT(res, "TETRA4-G4   ", GID_TETRAHEDRA, "    ", 4, 0, 1);
  gid::endGaussPoint(res);

  GID_FBEGINRESULTHEADER(res, "DISPLACEMENTS", "DISPLACEMENTS", 0.25, GID_VECTOR, GID_ONNODES, GID_NULL_NAME);
  GID_FRESULTCOMPONENTS(res, 3, {"Dx", "Dy", "Dz"});
  // Begins the rows explicitly. The stress result below leaves this call out and still gets its
  // "Values" line, from its first row, so both ways are covered.
  gid::resultValues(res);
  for (int i = 1; i <= 5; ++i) gid::writeVector(res, i, 0.001 * i, -2e-05, 0.0);
  gid::endResult(res);

  GID_FBEGINRESULTHEADER(res, "Stresses//Composite", "MECHANICAL", 1.0, GID_MATRIX, GID_ONGAUSSPOINTS,
                         "TETRA4-G4   ");
  GID_FRESULTCOMPONENTS(res, 6, {"Sxx", "Syy", "Szz", "Sxy", "Sxz", "Syz"});
  // The first component names its row: 10 * e + g gives 11 to 14 for element 1 and 21 to 24 for
  // element 2, so a swapped or lost Gauss point shows at once. The other five are the same in all
  // rows.
  for (int e = 1; e <= 2; ++e)
    for (int g = 1; g <= 4; ++g) gid::write3DMatrix(res, e, 10.0 * e + g, 2, 0, 0.5, -1.25e6, 1e-07);
  gid::endResult(res);
}

const char* kExpectedMesh =
    "MESH \"solid\" dimension 3 ElemType Tetrahedra Nnode 4\n"
    "Coordinates\n"
    "1 0 0 0\n"
    "2 1 0 0\n"
    "3 0 1 0\n"
    "4 0 0 1.5\n"
    "5 1 1 1\n"
    "End Coordinates\n"
    "Elements\n"
    "1 1 2 3 4 7\n"
    "2 2 3 4 5 8\n"
    "End Elements\n";

// On Gauss points the element number stands only on the first row of each element; the rows for
// its other points start with a blank instead. Large and small values use a two-digit exponent, so
// -1.25e6 reads -1.25e+06.
const char* kExpectedResults =
    "GiD Post Results File 1.0\n"
    "GaussPoints \"TETRA4-G4\" ElemType Tetrahedra\n"
    "Number Of Gauss Points: 4\n"
    "Natural Coordinates: Internal\n"
    "End GaussPoints\n"
    "Result \"DISPLACEMENTS\" \"DISPLACEMENTS\" 0.25 Vector OnNodes\n"
    "ComponentNames \"Dx\" \"Dy\" \"Dz\"\n"
    "Values\n"
    "1 0.001 -2e-05 0\n"
    "2 0.002 -2e-05 0\n"
    "3 0.003 -2e-05 0\n"
    "4 0.004 -2e-05 0\n"
    "5 0.005 -2e-05 0\n"
    "End Values\n"
    "Result \"Stresses//Composite\" \"MECHANICAL\" 1 Matrix OnGaussPoints \"TETRA4-G4\"\n"
    "ComponentNames \"Sxx\" \"Syy\" \"Szz\" \"Sxy\" \"Sxz\" \"Syz\"\n"
    "Values\n"
    "1 11 2 0 0.5 -1.25e+06 1e-07\n"
    " 12 2 0 0.5 -1.25e+06 1e-07\n"
    " 13 2 0 0.5 -1.25e+06 1e-07\n"
    " 14 2 0 0.5 -1.25e+06 1e-07\n"
    "2 21 2 0 0.5 -1.25e+06 1e-07\n"
    " 22 2 0 0.5 -1.25e+06 1e-07\n"
    " 23 2 0 0.5 -1.25e+06 1e-07\n"
    " 24 2 0 0.5 -1.25e+06 1e-07\n"
    "End Values\n";

TEST_F(GidFiles, AsciiMeshAndResultsOfTwoElementsLineForLine) {
  gid::init();
  // The trailing blanks must not become part of the file name, since the file is read back below
  // as two.post.msh.
  GiDFile mesh = GID_FOPENPOSTMESHFILE("two.post.msh   ", GID_POST_ASCII);
  GiDFile res = GID_FOPENPOSTRESULTFILE("two.post.res", GID_POST_ASCII);
  EXPECT_EQ(mesh.fileId, 1);
  EXPECT_EQ(res.fileId, 2);
  writeModel(mesh, res);
  EXPECT_EQ(gid::close(mesh), 0);
  EXPECT_EQ(gid::close(res), 0);
  // Compared as lists of lines first, so that a failure points at the line that differs; the check
  // on the whole string below then settles line ends.
  EXPECT_EQ(lines(slurp("two.post.msh")), lines(kExpectedMesh));
  EXPECT_EQ(lines(slurp("two.post.res")), lines(kExpectedResults));
  // LF only, last line terminated, nothing else.
  EXPECT_EQ(slurp("two.post.res"), kExpectedResults);
}

TEST_F(GidFiles, CompressedFileIsOneGzipStreamOfTheAsciiText) {
  gid::init();
  // Only the result file is under test here. The mesh goes to a plain file because writeModel
  // needs a handle for it.
  GiDFile mesh = GID_FOPENPOSTMESHFILE("z.post.msh", GID_POST_ASCII);
  GiDFile res = GID_FOPENPOSTRESULTFILE("z.post.res", GID_POST_ASCII_ZIPPED);
  ASSERT_GT(res.fileId, 0);
  writeModel(mesh, res);
  gid::close(mesh);
  gid::close(res);
  std::string raw = slurp("z.post.res");
  // A gzip header alone takes 10 bytes; stopping here also keeps the two index accesses below in
  // range.
  ASSERT_GE(raw.size(), 10u);
  // The two gzip magic bytes are checked by hand because gzread passes a file that is not
  // compressed through unchanged, so gunzip alone would also accept plain text.
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0x8b);
  EXPECT_EQ(gunzip("z.post.res"), kExpectedResults);
}

// Reader of the decompressed binary stream.
struct BinReader {
  std::string s;
  // Offset of the next unread byte. The reads must follow the layout of the stream exactly, since
  // one wrong width shifts everything after it.
  std::size_t p = 0;
  // Copies the bytes instead of casting the pointer, because strings of arbitrary length come
  // before the numbers and leave them unaligned. Four bytes must be left, in the byte order of the
  // host.
  std::int32_t i32() {
    std::int32_t v;
    std::memcpy(&v, s.data() + p, 4);
    p += 4;
    return v;
  }
  float f32() {
    float v;
    std::memcpy(&v, s.data() + p, 4);
    p += 4;
    return v;
  }
  // A string is stored as its length, counting the closing NUL, and then its bytes. "GiDPostEx1.1"
  // has 12 characters, so n is 13 and p moves on by 4 + 13 = 17. The NUL is checked and dropped.
  std::string str() {
    std::int32_t n = i32();
    EXPECT_GT(n, 0);
    std::string t(s.data() + p, static_cast<std::size_t>(n));
    p += static_cast<std::size_t>(n);
    EXPECT_EQ(t.back(), '\0');
    t.pop_back();
    return t;
  }
};

TEST_F(GidFiles, BinaryFileReadsBackTheWrittenValues) {
  gid::init();
  // Binary meshes are refused as files of their own: they go into the result file.
  EXPECT_EQ(GID_FOPENPOSTMESHFILE("m.post.msh", GID_POST_BINARY).fileId, 0);
  GiDFile res = GID_FOPENPOSTRESULTFILE("b.post.bin", GID_POST_BINARY);
  // The refused mesh open above used up no handle number, so this file is still the first.
  ASSERT_EQ(res.fileId, 1);
  writeModel(res, res);
  gid::close(res);

  BinReader r{gunzip("b.post.bin")};
  // This integer stands before the first string and has no length in front of it.
  EXPECT_EQ(r.i32(), 2333);
  EXPECT_EQ(r.str(), "GiDPostEx1.1");
  EXPECT_EQ(r.str(), "MESH \"solid\" dimension 3 ElemType Tetrahedra Nnode 4");
  EXPECT_EQ(r.str(), "Coordinates -1 Indexed");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.i32(), i + 1);
    // Coordinates are narrowed to float in the file. Narrowing the expected double in the same way
    // makes an exact comparison valid.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.f32(), static_cast<float>(kXYZ[i][k]));
  }
  // Follows the last coordinate row directly. Only the result blocks further down put a -1 between
  // their rows and the end line.
  EXPECT_EQ(r.str(), "End Coordinates");
  EXPECT_EQ(r.str(), "Elements -1 Indexed");
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(r.i32(), e + 1);
    // Five integers after the element number: the four nodes and the material.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.i32(), kConn[e][k]);
  }
  EXPECT_EQ(r.str(), "End Elements");
  EXPECT_EQ(r.str(), "GaussPoints \"TETRA4-G4\" ElemType Tetrahedra");
  EXPECT_EQ(r.str(), "Number Of Gauss Points: 4");
  EXPECT_EQ(r.str(), "Natural Coordinates: Internal");
  EXPECT_EQ(r.str(), "End GaussPoints");
  EXPECT_EQ(r.str(), "Result \"DISPLACEMENTS\" \"DISPLACEMENTS\" 0.25 Vector OnNodes");
  EXPECT_EQ(r.str(), "ComponentNames \"Dx\" \"Dy\" \"Dz\"");
  EXPECT_EQ(r.str(), "Values -1 Indexed");
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(r.i32(), i);
    // Declarators in one declaration are initialised from left to right, so the four reads keep
    // file order; as arguments of a single call their order would be unspecified.
    float x = r.f32(), y = r.f32(), z = r.f32(), m = r.f32();
    EXPECT_EQ(x, static_cast<float>(0.001 * i));
    EXPECT_EQ(y, static_cast<float>(-2e-05));
    EXPECT_EQ(z, 0.0f);
    // A single vector result carries its modulus in binary.
    EXPECT_FLOAT_EQ(m, static_cast<float>(std::hypot(0.001 * i, 2e-05)));
  }
  // A -1 where the next row's number would stand ends the rows of a result.
  EXPECT_EQ(r.i32(), -1);
  EXPECT_EQ(r.str(), "End Values");
  EXPECT_EQ(r.str(), "Result \"Stresses//Composite\" \"MECHANICAL\" 1 Matrix OnGaussPoints \"TETRA4-G4\"");
  EXPECT_EQ(r.str(), "ComponentNames \"Sxx\" \"Syy\" \"Szz\" \"Sxy\" \"Sxz\" \"Syz\"");
  EXPECT_EQ(r.str(), "Values -1 Indexed");
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(r.i32(), e);  // one id per element, then 4 x 6 floats
    for (int g = 1; g <= 4; ++g) {
      const float want[6] = {static_cast<float>(10.0 * e + g), 2, 0, 0.5f, -1.25e6f, 1e-07f};
      for (float w : want) EXPECT_EQ(r.f32(), w);
    }
  }
  EXPECT_EQ(r.i32(), -1);
  EXPECT_EQ(r.str(), "End Values");
  // Nothing may follow the last end line, so the cursor must sit exactly at the end.
  EXPECT_EQ(r.p, r.s.size());
}

TEST_F(GidFiles, HandlesCountFromOneAndUnknownHandlesWriteNothing) {
  // Before init no handle is known.
  EXPECT_EQ(gid::writeScalar(GiDFile{1}, 1, 1.0), gid::UnknownHandle);
  gid::init();
  GiDFile a = GID_FOPENPOSTRESULTFILE("a.post.res", GID_POST_ASCII);
  EXPECT_EQ(a.fileId, 1);
  // A mode other than 0, 1, 2 and a file that cannot be created give 0.
  GiDFile bad = GID_FOPENPOSTRESULTFILE("x.post.res", 3);
  EXPECT_EQ(bad.fileId, 0);
  EXPECT_FALSE(fs::exists("x.post.res"));
  EXPECT_EQ(GID_FOPENPOSTRESULTFILE("no/such/dir/y.res", GID_POST_ASCII).fileId, 0);
  // The two failed opens above took no number, so this file gets 2 and not 4.
  GiDFile b = GID_FOPENPOSTMESHFILE("b.post.msh", GID_POST_ASCII);
  EXPECT_EQ(b.fileId, 2);
  gid::init();  // a repeated init keeps the open files
  EXPECT_TRUE(gid::isOpen(a));

  // Covers a negative handle, the 0 that a failed open returns, and a number not yet given out.
  for (GiDFile h : {GiDFile{-1}, bad, GiDFile{99}}) {
    EXPECT_EQ(GID_FBEGINRESULTHEADER(h, "R", "A", 1, GID_SCALAR, GID_ONNODES, GID_NULL_NAME),
              gid::UnknownHandle);
    EXPECT_EQ(gid::writeScalar(h, 1, 1.0), gid::UnknownHandle);
    EXPECT_EQ(gid::endResult(h), gid::UnknownHandle);
    EXPECT_EQ(gid::close(h), gid::UnknownHandle);
  }
  EXPECT_EQ(gid::close(a), 0);
  EXPECT_EQ(gid::writeScalar(a, 1, 1.0), gid::UnknownHandle);  // closed: forgotten
  EXPECT_EQ(gid::close(a), gid::UnknownHandle);
  // The header line is written on opening, so a file without results still holds it. The attempts
  // through unknown handles have added nothing to this file.
  EXPECT_EQ(slurp("a.post.res"), "GiD Post Results File 1.0\n");
  // Handles are never reused.
  EXPECT_EQ(GID_FOPENPOSTRESULTFILE("c.post.res", GID_POST_ASCII).fileId, 3);
}

TEST_F(GidFiles, NameConversions) {
  // One input with the result expected from each of the two conversions.
  struct Case {
    std::string_view in;
    const char* text;      // C_STRING
    const char* optional;  // C_PTR_STRING, nullptr = absent
  };
  // Trailing blanks go and leading ones stay. Four NUL bytes followed by blanks mean an absent
  // name, but with an x after them the name is present and reads as empty, since a C string ends
  // at its first NUL. The explicit lengths are needed to get those NULs into the view.
  const Case cases[] = {
      {"  Lead and trail   ", "  Lead and trail", "  Lead and trail"},
      {"      ", "", ""},
      {"", "", ""},
      {GID_NULL_NAME, "", nullptr},
      {std::string_view("\0\0\0\0    ", 8), "", nullptr},
      {std::string_view("\0\0\0\0x", 5), nullptr, ""},
  };
  for (const Case& c : cases) {
    std::array<char, GID_TEXT_BUFFER> tb;
    std::array<char, GID_NAME_BUFFER> nb;
    // A null text means that the row sets no expectation for C_STRING; a null optional, in
    // contrast, is itself the expected result.
    if (c.text) {
      EXPECT_STREQ(C_STRING(c.in, tb), c.text);
    }
    const char* p = C_PTR_STRING(c.in, nb);
    if (c.optional) {
      EXPECT_STREQ(p, c.optional);
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
  // Names too long for their buffers are cut, never overrun.
  std::array<char, GID_NAME_BUFFER> nb;
  // One place is kept for the closing NUL. The check needs an input that does not fit, so it holds
  // only while GID_NAME_BUFFER is at most 101.
  EXPECT_EQ(std::strlen(C_PTR_STRING(std::string(100, 'a'), nb)), GID_NAME_BUFFER - 1);
}

TEST_F(GidFiles, ResultHeaderEdgesAndSizeDispatchedWriters) {
  gid::init();
  GiDFile f = GID_FOPENPOSTRESULTFILE("e.post.res", GID_POST_ASCII);
  // Blank set name on Gauss points gives "", absent names none; on nodes no set.
  GID_FBEGINRESULTHEADER(f, "   ", "A\"B", 2.5, GID_SCALAR, GID_ONGAUSSPOINTS, "   ");
  // A component that is present but blank still counts and is written as "".
  GID_FRESULTCOMPONENTS(f, 1, {"   "});
  gid::endResult(f);  // no rows: "Values" still precedes "End Values"
  GID_FBEGINRESULTHEADER(f, "P", "P", 3, GID_SCALAR, GID_ONGAUSSPOINTS, GID_NULL_NAME);
  // With a count of 0 the whole "ComponentNames" line is left out, even though a name is passed.
  GID_FRESULTCOMPONENTS(f, 0, {"x"});
  gid::writeScalar(f, 7, 1.5);
  // Same number as the row before, so it is taken as the next Gauss point of element 7 and written
  // without the number. Element 8 then starts a numbered row again.
  gid::writeScalar(f, 7, 2.5);
  gid::writeScalar(f, 8, 3.5);
  gid::endResult(f);
  // The set name "G" must not appear in the header, because the result is on nodes.
  GID_FBEGINRESULTHEADER(f, "V", "V", 0.1, GID_VECTOR, GID_ONNODES, "G");
  const double four[4] = {1, 2, 3, 4};
  const double two[2] = {1, 2};
  GID_FWRITEVECTOR_F(f, 1, std::span<const double>(four, 4));  // nothing
  GID_FWRITEVECTOR_F(f, 2, std::span<const double>(two, 2));
  GID_FWRITECOORDINATES_F(f, 3, std::span<const double>(four, 4));  // nothing
  gid::endResult(f);
  GID_FBEGINRESULTHEADER(f, "M", "M", 1, GID_MATRIX, GID_ONGAUSSPOINTS, "HEXA8-G8");
  const double six[6] = {1, 2, 3, 4, 5, 6};
  // Six values go out with the third and fourth exchanged: 1 2 3 4 5 6 becomes 1 2 4 3 5 6.
  // write3DMatrix, by contrast, keeps the order of its arguments.
  WRITEVECTOR(f, 4, std::span<const double>(six, 6));
  WRITEVECTOR(f, 5, std::span<const double>(six, 5));  // nothing
  // Three values are written as they stand, even though the open result is a matrix.
  WRITEVECTOR(f, 6, std::span<const double>(six, 3));
  gid::endResult(f);
  gid::close(f);
  // Besides the rows, this fixes the header details: a double quote inside a name becomes an
  // apostrophe, so that it cannot end the quoted name early.
  EXPECT_EQ(slurp("e.post.res"),
            "GiD Post Results File 1.0\n"
            "Result \"\" \"A'B\" 2.5 Scalar OnGaussPoints \"\"\n"
            "ComponentNames \"\"\n"
            "Values\n"
            "End Values\n"
            "Result \"P\" \"P\" 3 Scalar OnGaussPoints\n"
            "Values\n"
            "7 1.5\n"
            " 2.5\n"
            "8 3.5\n"
            "End Values\n"
            "Result \"V\" \"V\" 0.1 Vector OnNodes\n"
            "Values\n"
            "2 1 2\n"
            "End Values\n"
            "Result \"M\" \"M\" 1 Matrix OnGaussPoints \"HEXA8-G8\"\n"
            "Values\n"
            "4 1 2 4 3 5 6\n"
            "6 1 2 3\n"
            "End Values\n");
}

TEST_F(GidFiles, GlobalFileRangeTableAndOneCallResult) {
  // The global open returns a status, 0 for success, where the opens by handle return a file whose
  // number is 0 on failure.
  ASSERT_EQ(GID_OPENPOSTRESULTFILE("g.post.res", GID_POST_ASCII), 0);
  GID_BEGINRANGETABLE("Damage");
  GID_WRITEMINRANGE(0.1, "low");
  GID_WRITERANGE(0.1, 0.5, "mid");
  GID_WRITEMAXRANGE(0.5, "high");
  GID_ENDRANGETABLE();
  const std::string_view comps[] = {"d"};
  // Does in one call what otherwise takes a header and a component call, and puts the reference to
  // the range table between the two lines. The table itself was written beforehand.
  GID_BEGINRESULT("DAMAGE", "MECHANICAL", 1, GID_SCALAR, GID_ONNODES, GID_NULL_NAME, "Damage", 1, comps);
  GID_WRITESCALAR(1, 0.25);
  GID_ENDRESULT();
  GID_CLOSEPOSTRESULTFILE();
  // Closing also clears the global file, so a later write is refused like one through an unknown
  // handle.
  EXPECT_EQ(GID_WRITESCALAR(1, 0.25), gid::UnknownHandle);
  EXPECT_EQ(slurp("g.post.res"),
            "GiD Post Results File 1.0\n"
            "ResultRangesTable \"Damage\"\n"
            " - 0.1 : \"low\"\n"
            " 0.1 - 0.5 : \"mid\"\n"
            "0.5 - : \"high\"\n"
            "End ResultRangesTable\n"
            "Result \"DAMAGE\" \"MECHANICAL\" 1 Scalar OnNodes\n"
            "ResultRangesTable \"Damage\"\n"
            "ComponentNames \"d\"\n"
            "Values\n"
            "1 0.25\n"
            "End Values\n");
}

// Decompressed content of a gzip file, failing on a member cut short.
std::string gunzipWhole(const std::string& name) {
  // Unlike gunzip, returns a marker in angle brackets for a missing or damaged file, so a failed
  // comparison says why.
  gzFile z = gzopen(name.c_str(), "rb");
  if (!z) return "<no file>";
  std::string out;
  char buf[4096];
  int n;
  while ((n = gzread(z, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  // gzread returns 0 at the end of the data and a negative number on an error.
  const bool whole = n == 0;
  // gzclose reports a stream that stops in the middle, which gzread may already have returned as
  // ordinary data. It is the first operand so that the file is closed even when whole is false.
  return gzclose(z) == Z_OK && whole ? out : "<cut short>";
}

// One increment's results: a displacement block at the given step.
void writeStep(GiDFile res, double step) {
  GID_FBEGINRESULTHEADER(res, "DISPLACEMENTS", "DISPLACEMENTS", step, GID_VECTOR, GID_ONNODES, GID_NULL_NAME);
  GID_FRESULTCOMPONENTS(res, 3, {"Dx", "Dy", "Dz"});
  gid::resultValues(res);
  // The values scale with the step, so blocks cannot be mistaken for each other: node 2 has Dx
  // 0.002 at step 1 and 0.006 at step 3.
  for (int i = 1; i <= 5; ++i) gid::writeVector(res, i, 0.001 * i * step, -2e-05 * step, 0.0);
  gid::endResult(res);
}

// A run saves after step 1, goes on to step 2 and stops. Resumed from the
// save, it writes step 3, saves, writes step 4 and stops; resumed again,
// step 5, a save, step 6 and a stop; the last resume cuts step 6 off. Read
// as GiD reads it, the file must be the one written in one go with steps
// 1, 3 and 5, in every mode (ASCII byte for byte).
TEST_F(GidFiles, FileCutBackToAResumePointAndAppendedEqualsTheUninterruptedOne) {
  for (int mode : {GID_POST_ASCII, GID_POST_ASCII_ZIPPED, GID_POST_BINARY}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // Compressed files are compared after decompression, because a resumed file is made of several
    // gzip streams and its raw bytes need not match a file written in one go. gzread reads such
    // streams one after the other as a single text.
    const auto content = [mode](const std::string& name) {
      return mode == GID_POST_ASCII ? slurp(name) : gunzipWhole(name);
    };
    gid::init();
    GiDFile ref = GID_FOPENPOSTRESULTFILE("ref.post.res", mode);
    writeModel(ref, ref);
    for (double step : {1.0, 3.0, 5.0}) writeStep(ref, step);
    gid::close(ref);

    GiDFile f = GID_FOPENPOSTRESULTFILE("r.post.res", mode);
    writeModel(f, f);
    writeStep(f, 1.0);
    long long saved = gid::resumePoint(f);
    ASSERT_GT(saved, 0);
    // The length on disk must already agree, so the resume point has to push out all buffered data
    // and not just count it.
    EXPECT_EQ(saved, static_cast<long long>(fs::file_size("r.post.res")));
    if (mode != GID_POST_ASCII) {
      // The saved length is a whole gzip stream by itself.
      fs::copy_file("r.post.res", "prefix.gz", fs::copy_options::overwrite_existing);
      fs::resize_file("prefix.gz", static_cast<std::uintmax_t>(saved));
      EXPECT_NE(gunzipWhole("prefix.gz"), "<cut short>");
    }
    // Written after the save, so the first append below has to remove it.
    writeStep(f, 2.0);
    gid::close(f);

    // In the first pass the append drops step 2, and steps 3 and 4 follow with the save between
    // them. The second pass drops 4 and writes 5 and 6 in the same way.
    for (double step : {3.0, 5.0}) {
      f = gid::appendPostResultFile("r.post.res", mode, saved);
      ASSERT_GT(f.fileId, 0);
      EXPECT_EQ(gid::postMode(f), mode);
      writeStep(f, step);
      // Positions count from the start of the file, not of the append.
      saved = gid::resumePoint(f);
      EXPECT_EQ(saved, static_cast<long long>(fs::file_size("r.post.res")));
      writeStep(f, step + 1.0);
      gid::close(f);
    }
    // Nothing is written this time: opening and closing alone must remove step 6 and leave a file
    // that reads to its end.
    f = gid::appendPostResultFile("r.post.res", mode, saved);
    gid::close(f);
    EXPECT_EQ(content("r.post.res"), content("ref.post.res"));
  }
}

TEST_F(GidFiles, AppendOpenRefusesWhatIsNotTheSavedFile) {
  gid::init();
  GiDFile f = GID_FOPENPOSTRESULTFILE("a.post.res", GID_POST_ASCII);
  writeStep(f, 1.0);
  const long long saved = gid::resumePoint(f);
  gid::close(f);
  // Taken after the close, as the reference for both the refused opens and the append that follows
  // them.
  const std::string before = slurp("a.post.res");

  // Appending must not create a file, even when no length is given to check against.
  EXPECT_EQ(gid::appendPostResultFile("missing.post.res", GID_POST_ASCII, -1).fileId, 0);
  EXPECT_FALSE(fs::exists("missing.post.res"));
  // A file shorter than the saved length is left as it is.
  EXPECT_EQ(gid::appendPostResultFile("a.post.res", GID_POST_ASCII, saved + 1).fileId, 0);
  // The length is right here, so the unknown mode alone must cause the refusal, and it must do so
  // before the file is cut.
  EXPECT_EQ(gid::appendPostResultFile("a.post.res", 3, saved).fileId, 0);
  EXPECT_EQ(slurp("a.post.res"), before);
  EXPECT_LT(gid::resumePoint(GiDFile{99}), 0);

  // No length: everything stays and the new results follow it.
  f = gid::appendPostResultFile("a.post.res", GID_POST_ASCII, -1);
  ASSERT_GT(f.fileId, 0);
  writeStep(f, 2.0);
  gid::close(f);
  const std::string after = slurp("a.post.res");
  EXPECT_EQ(after.substr(0, before.size()), before);
  // The search starts at 1 to skip the header at position 0; a match further on would be a second
  // one.
  EXPECT_EQ(after.find("GiD Post Results File", 1), std::string::npos);  // no second header
  // Searching from the old end proves that step 2 was added there, not written over earlier
  // content.
  EXPECT_NE(after.find("DISPLACEMENTS\" 2 Vector", before.size()), std::string::npos);
}

}  // namespace

namespace {

// Large results pass through the compressor in many buffers: read back,
// every value is where it was written, in order, both before and after a
// resume point taken in the middle (whose length holds every byte written
// up to it); on a device that takes nothing the close fails and says which
// file.
TEST_F(GidFiles, LargeBinaryResultsReadBackInOrderAcrossAResumePoint) {
  // In binary a row takes 4 + 8 * 6 * 4 = 196 bytes, so one result holds about 7.8 million bytes
  // before compression.
  constexpr int kElements = 40000;
  // Each row depends on step, element and point, so a lost, repeated or exchanged buffer changes
  // the values. The largest, 3 * 40000 + 8 = 120008, is a whole number that float holds exactly.
  const auto stresses = [](GiDFile res, double step) {
    GID_FBEGINRESULTHEADER(res, "Stresses//Composite", "MECHANICAL", step, GID_MATRIX, GID_ONGAUSSPOINTS,
                           "HEXA8-G8    ");
    GID_FRESULTCOMPONENTS(res, 6, {"Sxx", "Syy", "Szz", "Sxy", "Sxz", "Syz"});
    for (int e = 1; e <= kElements; ++e)
      for (int g = 1; g <= 8; ++g) gid::write3DMatrix(res, e, step * e + g, -e, g, 0.5, 0.25, step);
    gid::endResult(res);
  };
  // Reads one result from the current position and leaves the cursor behind its end line, so calls
  // can be chained. The reader is passed by reference for that reason.
  const auto check = [](BinReader& r, double step) {
    EXPECT_EQ(r.str(), "Result \"Stresses//Composite\" \"MECHANICAL\" " + std::to_string(int(step)) +
                           " Matrix OnGaussPoints \"HEXA8-G8\"");
    // The line with the component names is read only to move past it.
    r.str();
    EXPECT_EQ(r.str(), "Values -1 Indexed");
    for (int e = 1; e <= kElements; ++e) {
      // Stops at the first mismatch instead of reporting up to 1,920,000 values. ASSERT returns
      // from the lambda only, so the test itself goes on.
      ASSERT_EQ(r.i32(), e);
      for (int g = 1; g <= 8; ++g) {
        const float want[6] = {
            static_cast<float>(step * e + g), static_cast<float>(-e), static_cast<float>(g), 0.5f, 0.25f,
            static_cast<float>(step)};
        for (float w : want) ASSERT_EQ(r.f32(), w) << "element " << e << " point " << g;
      }
    }
    EXPECT_EQ(r.i32(), -1);
    EXPECT_EQ(r.str(), "End Values");
  };
  gid::init();
  GiDFile res = GID_FOPENPOSTRESULTFILE("big.post.res", GID_POST_BINARY);
  stresses(res, 1.0);
  const long long saved = gid::resumePoint(res);
  stresses(res, 2.0);
  ASSERT_EQ(gid::close(res), 0);
  EXPECT_EQ(gid::writeFailure(), "");

  fs::copy_file("big.post.res", "prefix.gz");
  fs::resize_file("prefix.gz", static_cast<std::uintmax_t>(saved));
  BinReader whole{gunzipWhole("big.post.res")}, prefix{gunzipWhole("prefix.gz")};
  // Loops over pointers so that the cursors of the two readers themselves advance; their positions
  // are needed after the loop.
  for (BinReader* r : {&whole, &prefix}) {
    EXPECT_EQ(r->i32(), 2333);
    EXPECT_EQ(r->str(), "GiDPostEx1.1");
    check(*r, 1.0);
  }
  // The prefix must end right after step 1: no byte of step 2, and none of step 1 missing.
  EXPECT_EQ(prefix.p, prefix.s.size());
  check(whole, 2.0);
  EXPECT_EQ(whole.p, whole.s.size());

  // A restore cuts the file back to the resume point and goes on.
  res = gid::appendPostResultFile("big.post.res", GID_POST_BINARY, saved);
  ASSERT_GT(res.fileId, 0);
  // Step 3 takes the place of step 2, which lay behind the resume point.
  stresses(res, 3.0);
  ASSERT_EQ(gid::close(res), 0);
  BinReader resumed{gunzipWhole("big.post.res")};
  EXPECT_EQ(resumed.i32(), 2333);
  EXPECT_EQ(resumed.str(), "GiDPostEx1.1");
  check(resumed, 1.0);
  check(resumed, 3.0);
  EXPECT_EQ(resumed.p, resumed.s.size());

  // On Linux /dev/full can be opened, but writes to it fail for lack of space. The link gives it
  // an ordinary file name, which the failure text must then contain.
  fs::create_symlink("/dev/full", "full.post.res");
  res = GID_FOPENPOSTRESULTFILE("full.post.res", GID_POST_BINARY);
  ASSERT_GT(res.fileId, 0);
  stresses(res, 1.0);
  EXPECT_LT(gid::close(res), 0);
  EXPECT_NE(gid::writeFailure().find("full.post.res"), std::string::npos) << gid::writeFailure();
}

}  // namespace

namespace {

// Bytes that do not reach the disk fail the call that pushes them there (a
// flush, a resume point) and the close, in every mode.
TEST_F(GidFiles, FlushAndResumePointOnAFullDeviceFail) {
  fs::create_symlink("/dev/full", "full.post.res");
  for (int mode : {GID_POST_ASCII, GID_POST_ASCII_ZIPPED, GID_POST_BINARY})
    for (bool resume : {false, true}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + (resume ? ", resume point" : ", flush"));
      // Each of the six passes starts from a reset library, as the tests themselves do through
      // SetUp.
      gid::reset();
      gid::init();
      GiDFile res = GID_FOPENPOSTRESULTFILE("full.post.res", mode);
      ASSERT_GT(res.fileId, 0);
      // The return values of the writes are not checked: data may sit in a buffer for now, and the
      // error is due at the call that empties it.
      writeStep(res, 1.0);
      EXPECT_LT(resume ? gid::resumePoint(res) : gid::flush(res), 0);
      // The close must report the loss too, even though the call before has already done so.
      EXPECT_LT(gid::close(res), 0);
      EXPECT_NE(gid::writeFailure().find("full.post.res"), std::string::npos) << gid::writeFailure();
    }
}

}  // namespace

namespace {

// The binding's procedures that no writer of the program calls, on the
// global files and by handle: a mesh group holding a coloured plane mesh
// (coordinates by size, an element with its material) and a vector result
// on that group in every row form, each line as the format gives it.
TEST_F(GidFiles, BindingProceduresNoWriterUses) {
  EXPECT_TRUE(GID_POSTMODE_EQUAL(GID_POST_ASCII, GID_POST_ASCII));
  EXPECT_FALSE(GID_POSTMODE_EQUAL(GID_POST_ASCII, GID_POST_BINARY));
  ASSERT_EQ(GID_OPENPOSTMESHFILE("g.post.msh", GID_POST_ASCII), 0);
  GID_BEGINMESHGROUP("part");
  GID_BEGINMESHCOLOR("tri", 2, GID_TRIANGLE, 3, 1.0, 0.0, 0.5);
  gid::beginCoordinates(gid::globalMeshFile());
  // All three coordinates are written although the mesh is declared with dimension 2. The calls
  // below take the number of values from the array instead, giving "2 1 0" and "3 0 1 0".
  GID_WRITECOORDINATES3D(1, 0.0, 0.0, 0.0);
  const double plane[] = {1.0, 0.0}, solid[] = {0.0, 1.0, 0.0}, four[] = {1, 2, 3, 4};
  GID_WRITECOORDINATES_F(2, plane);
  GID_WRITECOORDINATES_F(3, solid);
  GID_WRITECOORDINATES_F(4, four);  // no such size: nothing
  gid::endCoordinates(gid::globalMeshFile());
  gid::beginElements(gid::globalMeshFile());
  const int nodes[] = {1, 2, 3};
  // The material comes as a separate argument and is written after the nodes, whereas
  // writeElementMat takes it as the last entry of the node array.
  GID_WRITEELEMENTMAT_F(1, nodes, 5);
  gid::endElements(gid::globalMeshFile());
  // A mesh without coordinates or elements leaves just its heading, and closing the file adds no
  // end line for the mesh or the group.
  GID_BEGINMESH("bar", 3, GID_LINEAR, 2);
  EXPECT_EQ(GID_CLOSEPOSTMESHFILE(), 0);
  EXPECT_EQ(slurp("g.post.msh"),
            "Group \"part\"\n"
            "MESH \"tri\" dimension 2 ElemType Triangle Nnode 3\n"
            "# color 1 0 0.5\n"
            "Coordinates\n"
            "1 0 0 0\n"
            "2 1 0\n"
            "3 0 1 0\n"
            "End Coordinates\n"
            "Elements\n"
            "1 1 2 3 5\n"
            "End Elements\n"
            "MESH \"bar\" dimension 3 ElemType Linear Nnode 2\n");

  ASSERT_EQ(GID_OPENPOSTRESULTFILE("g.post.res", GID_POST_ASCII), 0);
  // A mesh name that is not blank follows the element type in quotes, the counterpart of the blank
  // one in writeModel.
  GID_BEGINGAUSSPOINT("G1", GID_TRIANGLE, "tri", 1, 0, 1);
  gid::endGaussPoint(gid::globalResultFile());
  GID_BEGINRESULTHEADER("V", "LOAD", 2.0, GID_VECTOR, GID_ONNODES, GID_NULL_NAME);
  GID_RESULTCOMPONENTS(3, {"x", "y", "z"});
  // Has to come after the header and before the first row, since its line stands between the
  // component names and "Values".
  GID_BEGINONMESHGROUP("part");
  // ASCII rows carry just the components given; the modulus, 3 for this vector, is not added as it
  // is in binary.
  GID_WRITE3DVECTOR(1, 1.0, 2.0, 2.0);
  const double v2[] = {3.0, 4.0}, v3[] = {1.0, 0.0, 0.0};
  GID_WRITEVECTOR_F(2, v2);
  GID_WRITEVECTOR_F(3, v3);
  GID_WRITEVECTOR_F(9, four);  // no such size: nothing
  // The last entry is the modulus, here sqrt(0 + 9 + 16) = 5, and it is written as a fourth
  // column.
  const std::array<double, 4> vm = {0.0, 3.0, 4.0, 5.0};
  GID_WRITEVECTORMODULE_F(4, vm);
  GID_ENDRESULT();
  // The group belongs to the result before: this one gets no "OnGroup" line.
  GID_BEGINRESULTHEADER("S", "LOAD", 2.0, GID_SCALAR, GID_ONNODES, GID_NULL_NAME);
  // The count of 1 decides how many names are used, so the second must not reach the file.
  const std::string_view one[] = {"s", "unused"};
  GID_RESULTCOMPONENTS(1, one);
  GID_WRITESCALAR(1, 0.5);
  GID_ENDRESULT();
  GID_CLOSEPOSTRESULTFILE();
  EXPECT_EQ(slurp("g.post.res"),
            "GiD Post Results File 1.0\n"
            "GaussPoints \"G1\" ElemType Triangle \"tri\"\n"
            "Number Of Gauss Points: 1\n"
            "Natural Coordinates: Internal\n"
            "End GaussPoints\n"
            "Result \"V\" \"LOAD\" 2 Vector OnNodes\n"
            "ComponentNames \"x\" \"y\" \"z\"\n"
            "OnGroup \"part\"\n"
            "Values\n"
            "1 1 2 2\n"
            "2 3 4\n"
            "3 1 0 0\n"
            "4 0 3 4 5\n"
            "End Values\n"
            "Result \"S\" \"LOAD\" 2 Scalar OnNodes\n"
            "ComponentNames \"s\"\n"
            "Values\n"
            "1 0.5\n"
            "End Values\n");

  // The same by handle.
  GiDFile mesh = GID_FOPENPOSTMESHFILE("h.post.msh", GID_POST_ASCII);
  GiDFile res = GID_FOPENPOSTRESULTFILE("h.post.res", GID_POST_ASCII);
  GID_FBEGINMESHGROUP(mesh, "part");
  GID_FBEGINMESHCOLOR(mesh, "tri", 2, GID_TRIANGLE, 3, 0.25, 1.0, 0.0);
  GID_FBEGINRESULTHEADER(res, "V", "LOAD", 1.0, GID_VECTOR, GID_ONNODES, GID_NULL_NAME);
  // Names held as std::string go through a span of their own type, where the calls above pass
  // string views or a braced list.
  const std::vector<std::string> names = {"x", "y", "z"};
  GID_FRESULTCOMPONENTS(res, 3, std::span<const std::string>(names));
  GID_FBEGINONMESHGROUP(res, "part");
  GID_FWRITE3DVECTOR(res, 7, 0.0, -1.0, 0.0);
  GID_FWRITEVECTORMODULE_F(res, 8, vm);
  gid::endResult(res);
  gid::close(mesh);
  gid::close(res);
  EXPECT_EQ(slurp("h.post.msh"),
            "Group \"part\"\n"
            "MESH \"tri\" dimension 2 ElemType Triangle Nnode 3\n"
            "# color 0.25 1 0\n");
  EXPECT_EQ(slurp("h.post.res"),
            "GiD Post Results File 1.0\n"
            "Result \"V\" \"LOAD\" 1 Vector OnNodes\n"
            "ComponentNames \"x\" \"y\" \"z\"\n"
            "OnGroup \"part\"\n"
            "Values\n"
            "7 0 -1 0\n"
            "8 0 3 4 5\n"
            "End Values\n");
}

}  // namespace
