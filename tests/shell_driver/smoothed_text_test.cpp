// The smoothed text files: names after the data file without its
// extension, the mesh, and the numbered blocks of the corotational form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run/control.h"
#include "runtime/channels.h"
#include "runtime/text.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> v;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t q = text.find('\n', p);
    v.push_back(text.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return v;
}

TEST(ShellSmoothedText, FilesNamedAfterTheDataFileWithMeshAndNumberedBlocks) {
  testsupport::ScratchDir dir{"zelk-sweet"};
  rt::resetChannels();
  mainControl.reset();
  resetShellModule();
  ctl->FILES[1] = rt::fpad("beam.v1.dts", 64);
  ctl->NPOIN = 3;
  ctl->NELEM = 1;
  shl.COORD.allocate(3, 4);
  shl.COORD(1, 2) = 1.5;
  shl.COORD(2, 3) = 1.0;
  shl.VBAS5SH.allocate(1);
  shl.VBAS5SH(1).ENODv = {1, 2, 3};
  shl.VBAS5SH(1).IMATC = 1;
  shl.ASDIS.allocate(18);
  shl.ASDIS(2) = -0.25;
  SWEETOUTPUT_COROTATIONAL(1, 0);
  SWEETOUTPUT_COROTATIONAL(2, 7);
  SWEETOUTPUT_COROTATIONAL(0, 0);
  const auto msh = linesOf(dir.read("beam.v1_Sh.post.msh"));
  ASSERT_EQ(msh.size(), 11u);
  EXPECT_EQ(msh[1], "MESH \"Layer0\" dimension 3 ElemType Triangle Nnode 3");
  EXPECT_EQ(msh[5], "         2  0.150000E+01  0.000000E+00  0.000000E+00");
  EXPECT_EQ(msh[9], "       1       1       2       3       1");
  const auto res = linesOf(dir.read("beam.v1_Sh.post.res"));
  ASSERT_GE(res.size(), 12u);
  EXPECT_EQ(res[0], "GiD Post Results File 1.0");
  EXPECT_EQ(res[7], "Result \"Trial//Displacements\" \"Static\"  7  Vector OnNodes");
  EXPECT_EQ(res[10], "         1  0.000000E+00 -0.250000E+00  0.000000E+00");
  resetShellModule();
  rt::resetChannels();
}

// The small-deformation form: the mesh, the element axes, then six blocks
// of one step, each value in the column of its component: displacements and
// rotations of the nodes, the membrane, bending and shear resultants of the
// element record's fourth block, the smoothed moments of the nodes.
TEST(ShellSmoothedText, SmallDeformationBlocksTakeTheirRecordsValues) {
  testsupport::ScratchDir dir{"zelk-sweet"};
  rt::resetChannels();
  mainControl.reset();
  resetShellModule();
  ctl->FILES[1] = rt::fpad("plate.dts", 64);
  ctl->NPOIN = 3;
  ctl->NELEM = 1;
  shl.COORD.allocate(3, 4);
  shl.COORD(1, 2) = 2.0;  // x of node 2
  shl.COORD(2, 3) = 1.0;  // y of node 3
  shl.VBAS5SH.allocate(1);
  shl.VBAS5SH(1).ENODv = {1, 2, 3};
  shl.VBAS5SH(1).IMATC = 1;
  shl.VBAS5SH(1).EANGLES(3) = 0.5;
  shl.ASDIS.allocate(18);
  shl.ASDIS(9) = -0.125;  // w of node 2
  shl.ASDIS(16) = 0.25;   // rotation about x of node 3
  shl.IPOS_BAS1EL[4] = 25;
  shl.IPOS_BAS1EL[20] = 41;
  shl.J_BAS1EL.allocate(40);
  for (int k = 1; k <= 8; ++k) shl.J_BAS1EL(24 + k) = 10.0 * k;  // Nx Ny Nxy Mx My Mxy Qx Qy
  shl.SMOBEND.allocate(9, 3);
  shl.SMOBEND(4, 2) = 3.0;  // My of node 2
  SWEETOUTPUT(1);
  SWEETOUTPUT(2);
  SWEETOUTPUT(0);
  const auto msh = linesOf(dir.read("plate_Sh.post.msh"));
  ASSERT_GE(msh.size(), 6u);
  EXPECT_EQ(msh[5], "         2  0.200000E+01  0.000000E+00  0.000000E+00");
  const std::string res = dir.read("plate_Sh.post.res");
  for (const char* row : {"         1  0.000000E+00  0.000000E+00  0.500000E+00\n",   // local axes
                          "         2  0.000000E+00  0.000000E+00 -0.125000E+00\n",   // displacements
                          "         3  0.250000E+00  0.000000E+00  0.000000E+00\n",   // rotations
                          "         1  0.100000E+02  0.200000E+02  0.300000E+02\n",   // membrane
                          "         1  0.400000E+02  0.500000E+02  0.600000E+02\n",   // bending
                          "         1  0.700000E+02  0.800000E+02\n",                 // shear
                          "         2  0.000000E+00  0.300000E+01  0.000000E+00\n"})  // smoothed
    EXPECT_NE(res.find(row), std::string::npos) << row;
  EXPECT_NE(
      res.find("Result \"Gen Stresses//Shear\" \"Static\" 1 Vector OnGaussPoints \"Triangles1\"\n"
               "ComponentNames \"Qx\", \"Qy\"\nValues\n         1  0.700000E+02  0.800000E+02\nEnd Values\n"),
      std::string::npos);
  resetShellModule();
  rt::resetChannels();
}

}  // namespace
}  // namespace zelk
