// Names of the layer results, their element record maps and the numbers
// of the Matlab file names, and the element damage result.
#include <gtest/gtest.h>

#include "core/run/control.h"
#include "post/gidpost.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"
#include "support/scratch_dir.h"
#include "support/shell_model.h"

namespace zelk {
namespace {

TEST(ShellLayerNames, SegmentsTwoDigitNumbersAndTypes) {
  const std::string n = shellLayerResultName(1, 2, 3, 1, "STEEL");
  EXPECT_EQ(n, "LayerInfo//Composite-01//Layer-02//03-STEEL//Stress-Membrane");
  EXPECT_EQ(n.size(), 60u);
  EXPECT_EQ(shellLayerResultName(1, 2, 3, 7, "STEEL").size(), 40u + 5u);
  EXPECT_EQ(shellLayerResultName(1, 1, 1, 6, ""),
            "LayerInfo//Composite-01//Layer-01//01-//Plastic_Stain-Tangen");
  const std::pair<int, const char*> two[] = {{9, "09"}, {10, "10"}, {99, "99"}, {100, "**"}};
  for (auto [v, s] : two) EXPECT_EQ(shellTwoDigits(v), s) << v;
}

TEST(ShellLayerNames, RecordMapFindsTheElementsOfTheGroupAndLayerMaterial) {
  mainControl.reset();
  resetShellModule();
  // Composite 1: layer 1 {5}, layer 2 {5, 7}; composite 2: layer 1 {7}, layer 2 {5}.
  ctl->NELEM = 3;
  ctl->LARGE = 0;
  shl.IPOS_BAS1MS[20] = 20;
  shl.VBAS5SH.allocate(3);
  shl.VBAS5SH(1).IMATC = 1;
  shl.VBAS5SH(2).IMATC = 2;
  shl.VBAS5SH(3).IMATC = 1;
  shl.EL_STRUCCOMP.allocate(3);
  for (int e = 1; e <= 3; ++e) shl.EL_STRUCCOMP(e) = 1;
  shl.I_LAY.allocate(3);
  shl.I_LAY(1) = 0;
  shl.I_LAY(2) = 2;
  shl.I_MATS.allocate(5);
  const int im[] = {0, 1, 3, 4, 5};
  for (int j = 1; j <= 5; ++j) shl.I_MATS(j) = im[j - 1];
  shl.J_MATS.allocate(5);
  const int jm[] = {5, 5, 7, 7, 5};
  for (int j = 1; j <= 5; ++j) shl.J_MATS(j) = jm[j - 1];
  shl.I_BAS1L.allocate(4);
  for (int e = 1; e <= 4; ++e) shl.I_BAS1L(e) = 2 * (e - 1);
  // Slots: e1 {1 mat, 2 mats}, e2 {1, 1}, e3 {1, 2}.
  shl.I_BAS1MS.allocate(7);
  const int ms[] = {0, 1, 3, 4, 5, 6, 8};
  for (int s = 1; s <= 7; ++s) shl.I_BAS1MS(s) = ms[s - 1];
  rt::Array<int> flag(3);
  DKTOPT_OUTPUT_TO_GID_GET_SMFLAG(1, 2, 7, "D_Base1", flag);
  EXPECT_EQ(flag(1), 2 * 19);
  EXPECT_EQ(flag(2), -1);  // composite 2 has 5, not 7, in layer 2
  EXPECT_EQ(flag(3), 7 * 19);
  DKTOPT_OUTPUT_TO_GID_GET_SMFLAG(1, 2, 5, "D_Base2", flag);
  EXPECT_EQ(flag(1), 1 * 53);
  EXPECT_EQ(flag(2), 4 * 53);
  DKTOPT_OUTPUT_TO_GID_GET_SMFLAG(2, 1, 5, "D_Base1", flag);
  for (int e = 1; e <= 3; ++e) EXPECT_EQ(flag(e), -1);
  resetShellModule();
}

TEST(ShellMatlabNames, DigitsOfFileNumbers) {
  const std::pair<int, int> cases[] = {{-5, 1},   {0, 1},         {9, 1},         {10, 2},
                                       {1234, 4}, {999999999, 9}, {1000000000, 0}};
  for (auto [n, d] : cases) EXPECT_EQ(GET_DIGITS(n), d) << n;
  EXPECT_EQ(shellProblemBase("runs.old/plate.dts"), "runs.old/plate");
  EXPECT_EQ(shellProblemBase("plate.v2.dts  "), "plate");
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// The element damage result: an element any of whose layer materials holds
// a zero in the ninth word of its state record is marked 1, the others 0,
// under the two-class range table written at the first increment.
TEST(ShellDamageOnElements, MarksTheElementsWithADamagedMaterial) {
  testsupport::ScratchDir dir{"zelk-shell-damage"};
  gid::reset();
  testsupport::ShellModelSpec s;
  s.materials = {testsupport::isotropicShellMaterial(1e6, 0.0)};
  s.composites = {{{"P", 0.05, 0.0, {{1, 1.0}}, {}}, {"P", 0.05, 0.0, {{1, 1.0}}, {}}}};
  s.nodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  s.elements = {{1, 2, 3}, {1, 3, 4}};
  testsupport::buildShellModel(s);
  for (int e = 1; e <= 2; ++e)
    for (int k = 1; k <= 2; ++k) shl.J_BAS2MS(kShellRec2 * shl.I_BAS1MS(shl.I_BAS1L(e) + k) + 9, 1) = 1.0;
  shl.J_BAS2MS(kShellRec2 * shl.I_BAS1MS(shl.I_BAS1L(2) + 2) + 9, 1) = 0.0;  // element 2, layer 2
  shlOut.GIDRES = GID_FOPENPOSTRESULTFILE("d.post.res", GID_POST_ASCII);
  ctl->IINCS = 1;
  DKTOPT_OUTPUT_TO_GID_DAMAGE_ON_ELEMENT(1.0);
  gid::close(shlOut.GIDRES);
  gid::reset();
  const std::string res = dir.read("d.post.res");
  EXPECT_EQ(res,
            "GiD Post Results File 1.0\n"
            "ResultRangesTable \"Damage On Elements\"\n"
            " -0.5 - 0.5 : \"Sin Danyo\"\n"
            " 0.51 - 1.5 : \"Danyado\"\n"
            "End ResultRangesTable\n"
            "Result \"Element_Results//ElemDamage\" \"STEP\" 1 Scalar OnGaussPoints \"G1T3\"\n"
            "ComponentNames \"DamageOnElement\"\n"
            "Values\n"
            "1 0\n"
            "2 1\n"
            "End Values\n");
}

}  // namespace
}  // namespace zelk
