// The section-point tables: every record has its own place, states 1 and 2
// are apart until an increment is accepted.
#include <gtest/gtest.h>

#include "beam_driver/beam_model.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

TEST(BeamSectionPointTables, RecordsAreApartAndAcceptanceCopiesTheIterationState) {
  testsupport::ScratchDir dir{"beam-sp-tables"};
  beamtest::Model m = beamtest::straightBeam(2, 1.0);
  beamtest::setDiagonalSection(m, 1, 1, 1, 1, 1, 1);
  beamtest::build(m);
  struct Table {
    void (*move)(int, int, int, int, int, int);
    rt::Array<double>* work;
  };
  for (Table t : {Table{BASE2_B3D, &wb3->VB2}, Table{BASE3_B3D, &wb3->VB3}}) {
    const long n = t.work->size();
    for (long w = 1; w <= n; ++w) (*t.work)(w) = 10.0 + w;
    t.move(2, 1, 1, 1, 2, 1);
    // Every neighbour of (element 2, point 1, patch 1, component 1, state 2).
    const int others[][5] = {
        {2, 1, 1, 1, 1}, {1, 1, 1, 1, 2}, {2, 2, 1, 1, 2}, {2, 1, 0, 1, 2}, {2, 1, 1, 0, 2}};
    for (const auto& o : others) {
      t.move(o[0], o[1], o[2], o[3], o[4], 2);
      for (long w = 1; w <= n; ++w) ASSERT_EQ((*t.work)(w), 0.0) << o[0] << o[1] << o[2] << o[3] << o[4];
    }
    t.move(2, 1, 1, 1, 2, 2);
    for (long w = 1; w <= n; ++w) ASSERT_EQ((*t.work)(w), 10.0 + w);
  }
  acceptPointTableB3D();
  BASE3_B3D(2, 1, 1, 1, 1, 2);
  EXPECT_EQ(wb3->VB3(36), 46.0);
  BASE2_B3D(2, 1, 1, 1, 1, 2);
  EXPECT_EQ(wb3->VB2(48), 58.0);
}

}  // namespace
}  // namespace zelk
