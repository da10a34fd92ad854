// A second pair of GiD files written as plain text records, without the
// GiD library: <base>_Sh.post.msh and <base>_Sh.post.res (channels 101 and
// 102). No routine of the run loop calls them.
#include <array>
#include <string>

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/run_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"

namespace zelk {

namespace {

// Writes the shell mesh and its results as GiD text records on two fixed channels. MODE drives
// both entry points and sets the order of calls: 1 opens the files and writes the mesh, later
// modes append result blocks, and 0 closes both. The two entry points share the channels, so one
// sequence must be closed before the other starts. Values come straight from the shell module at
// the time of the call.
constexpr int kMsh = 101, kRes = 102;

// Opens both files, named after the data file without its extension, and
// writes the mesh.
void openAndWriteMesh() {
  const std::string_view path = rt::rtrim(ctl->FILES[files::DTS]);
  const int q = baseLength(path);
  // A negative length from baseLength selects the whole path as the base.
  const std::string base(path.substr(0, q < 0 ? path.size() : static_cast<std::size_t>(q)));
  rt::open(kMsh, base + "_Sh.post.msh");
  rt::open(kRes, base + "_Sh.post.res");
  rt::writeRecord(kMsh, " # encoding utf-8");
  rt::writeRecord(kMsh, "MESH \"Layer0\" dimension 3 ElemType Triangle Nnode 3");
  rt::writeRecord(kMsh, "# Color 0.000000 1.000000 0.000000");
  rt::writeRecord(kMsh, "Coordinates");
  for (int i = 1; i <= ctl->NPOIN; ++i)
    rt::write(kMsh, "(I10,3E14.6)", {i, shl.COORD(1, i), shl.COORD(2, i), shl.COORD(3, i)});
  rt::writeRecord(kMsh, "End Coordinates");
  rt::writeRecord(kMsh, "Elements");
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const ShellElementRecord& r = shl.VBAS5SH(e);
    // GiD takes the number after the three nodes as the element's material, so elements are
    // grouped by IMATC.
    rt::write(kMsh, "(5I8)", {e, r.ENOD(1), r.ENOD(2), r.ENOD(3), r.IMATC});
  }
  rt::writeRecord(kMsh, "End Elements");
}

// Must be written once and before any result block: the blocks on elements refer to the Gauss
// point set "Triangles1" defined here.
void resultHead() {
  for (const char* l : {"GiD Post Results File 1.0", "", "GaussPoints \"Triangles1\" ElemType Triangle",
                        "Number Of Gauss Points: 1", "Natural Coordinates: Internal", "End gausspoints", ""})
    rt::writeRecord(kRes, l);
}

// Writes one result of n rows, asking value(i, k) for component k, with both counted from 1. An
// nval of 3 gives three columns and any other value two, so comps must name the same number of
// components.
template <class F>
void block(const std::string& head, const std::string& comps, int n, int nval, F value) {
  rt::writeRecord(kRes, head);
  rt::writeRecord(kRes, comps);
  rt::writeRecord(kRes, "Values");
  for (int i = 1; i <= n; ++i) {
    if (nval == 3)
      rt::write(kRes, "(I10,3E14.6)", {i, value(i, 1), value(i, 2), value(i, 3)});
    else
      rt::write(kRes, "(I10,2E14.6)", {i, value(i, 1), value(i, 2)});
  }
  rt::writeRecord(kRes, "End Values");
}

void closeBoth() {
  rt::close(kMsh);
  rt::close(kRes);
}

}  // namespace

// MODE 1 also writes the result heading and the local axes, so it must precede MODE 2. Other
// values of MODE do nothing.
void SWEETOUTPUT(int MODE) {
  if (MODE == 1) {
    openAndWriteMesh();
    rt::writeList(0, {"  + Start - Writting _Sh.post.msh file"});
    rt::writeRecord(0, "+  + Successfully Written _Sh.post.msh file");
    rt::writeList(0, {"  + Start - Writting _Sh.post.res file"});
    resultHead();
    rt::writeRecord(kRes, "Result \"Local Axes\" \"Static\" 1 LocalAxes OnGaussPoints \"Triangles1\"");
    rt::writeRecord(kRes, "ComponentNames \"A1-Local Axes\", \"A2-Local Axes\", \"A3-Local Axes\"");
    rt::writeRecord(kRes, "Values");
    for (int e = 1; e <= ctl->NELEM; ++e) {
      const ShellElementRecord& r = shl.VBAS5SH(e);
      rt::write(kRes, "(I10,3E14.6)", {e, r.EANGLES(1), r.EANGLES(2), r.EANGLES(3)});
    }
    rt::writeRecord(kRes, "End Values");
    rt::writeRecord(0, "+  + Successfully Written _Sh.post.res file");
  } else if (MODE == 2) {
    const long L = shl.IPOS_BAS1EL[20];
    const int P = shl.IPOS_BAS1EL[4];
    // P is a position counted from 1, hence P - 1 + k. Components 1 to 3 are written as membrane
    // forces, 4 to 6 as moments, and 7 and 8 as shear forces.
    auto gen = [&](int e, int k) { return shl.J_BAS1EL(static_cast<long>(e - 1) * (L - 1) + P - 1 + k); };
    block("Result \"Displacements (m)\" \"Static\" 1 Vector OnNodes",
          "ComponentNames \"Disp X\", \"Disp Y\", \"Disp Z\"", ctl->NPOIN, 3,
          [](int i, int k) { return shl.ASDIS(6 * (i - 1) + k); });
    block("Result \"Theta \" \"Static\" 1 Vector OnNodes", "ComponentNames \"Th X\", \"Th Y\", \"Th Z\"",
          ctl->NPOIN, 3, [](int i, int k) { return shl.ASDIS(6 * (i - 1) + 3 + k); });
    block("Result \"Gen Stresses//Membrane\" \"Static\" 1 Vector OnGaussPoints \"Triangles1\"",
          "ComponentNames \"Nx\", \"Ny\", \"Nxy\"", ctl->NELEM, 3, gen);
    block("Result \"Gen Stresses//Bending\" \"Static\" 1 Vector OnGaussPoints \"Triangles1\"",
          "ComponentNames \"Mx\", \"My\", \"Mxy\"", ctl->NELEM, 3,
          [&](int e, int k) { return gen(e, 3 + k); });
    block("Result \"Gen Stresses//Shear\" \"Static\" 1 Vector OnGaussPoints \"Triangles1\"",
          "ComponentNames \"Qx\", \"Qy\"", ctl->NELEM, 2, [&](int e, int k) { return gen(e, 6 + k); });
    // Rows of SMOBEND for Mx, My and Mxy. The leading 0 only fills index 0, because k starts at 1.
    const std::array<int, 4> rows = {0, 2, 4, 8};
    block("Result \"Gen Stresses//Bending Smooth\" \"Static\" 1 Vector OnNodes",
          "ComponentNames \"Mx\", \"My\", \"Mxy\"", ctl->NPOIN, 3,
          [&](int i, int k) { return shl.SMOBEND(rows[static_cast<std::size_t>(k)], i); });
  } else if (MODE == 0) {
    closeBoth();
  }
}

// MODE 2 writes the result heading and the first pair of blocks, and MODE 3 appends a further pair
// without the heading. Calls therefore run 1, 2, then 3 as often as needed, then 0.
void SWEETOUTPUT_COROTATIONAL(int MODE, int N) {
  auto pair = [&] {
    // N becomes the step number of both blocks, which is how GiD tells the trial states apart. The
    // width of 3 puts blanks before a short number: 7 becomes two blanks and "7".
    const std::string n = rt::fmtI(N, 3);
    block("Result \"Trial//Displacements\" \"Static\"" + n + "  Vector OnNodes",
          "ComponentNames \"Disp X\", \"Disp Y\", \"Disp Z\"", ctl->NPOIN, 3,
          [](int i, int k) { return shl.ASDIS(6 * (i - 1) + k); });
    block("Result \"Trial//Theta \" \"Static\"" + n + "  Vector OnNodes",
          "ComponentNames \"Th X\", \"Th Y\", \"Th Z\"", ctl->NPOIN, 3,
          [](int i, int k) { return shl.ASDIS(6 * (i - 1) + 3 + k); });
  };
  if (MODE == 1) {
    openAndWriteMesh();
  } else if (MODE == 2) {
    resultHead();
    pair();
  } else if (MODE == 3) {
    pair();
  } else if (MODE == 0) {
    closeBoth();
  }
}

}  // namespace zelk
