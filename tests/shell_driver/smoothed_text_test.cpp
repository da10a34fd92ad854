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

}  // namespace
}  // namespace zelk
