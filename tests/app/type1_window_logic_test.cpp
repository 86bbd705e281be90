#include "app/type1_window_logic.h"

#include <gtest/gtest.h>

#include "analysis/analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// "Диаметр" (3 decimals) and a second quantitative "Длина"; the quantitative blocks "А" (10.0,
// 10.2, 10.1) and "Б" (empty), with an alternative block between them.
struct Fixture {
  Fixture() {
    test::AddAnalysisParameters(ds);
    ds.Parameter(1)->decimals = 3;
    TSPCParameter length;
    length.name = "Длина";
    length.decimals = 1;
    EXPECT_EQ(ds.SetParameter(0, 0, length), 3);
    a = test::AddTestBlock(ds, "А");
    test::AddTestSample(ds, a, 1, {{10.0}, {10.2}, {10.1}});
    test::AddTestBlock(ds, "Брак", DataKind::Attr);
    b = test::AddTestBlock(ds, "Б");
    ds.ComputeAllStats();
  }
  test::FakePlatform fake;
  TDatasetSPC ds;
  int a = 0, b = 0;
};

TEST(Type1WindowLogic, ChoicesAndTheProposedReference) {
  Fixture f;
  Type1WindowLogic logic(f.ds, f.b);
  ASSERT_EQ(logic.Blocks().size(), 2u);  // the alternative block is not offered
  EXPECT_EQ(logic.Blocks()[1].position, f.b);
  EXPECT_EQ(logic.InitialBlockIndex(), 1);
  EXPECT_EQ(Type1WindowLogic(f.ds, 2).InitialBlockIndex(), 0);  // an alternative block: the first
  ASSERT_EQ(logic.Parameters().size(), 2u);
  EXPECT_EQ(logic.Parameters()[1].text, "Длина");

  EXPECT_EQ(logic.ProposedReference(0), "");  // no tolerance
  f.ds.Parameter(1)->SetTolerance(9.9, 10.1, 10.0);
  EXPECT_EQ(logic.ProposedReference(0), "10.000");  // the nominal
  f.ds.Parameter(3)->SetTolerance(49.5, 50.0, std::nullopt);
  EXPECT_EQ(logic.ProposedReference(1), "49.75");  // the middle, one decimal more
  EXPECT_EQ(logic.ProposedReference(2), "");
}

TEST(Type1WindowLogic, FieldChecksAndTheStudy) {
  Fixture f;
  f.ds.Parameter(1)->SetTolerance(9.9, 10.1, 10.0);
  Type1WindowLogic logic(f.ds, f.a);
  const struct {
    const char* reference;
    const char* k;
    const char* l;
    std::string_view error;
  } kBad[] = {
      {"", "20", "6", kType1BadReference},   {"abc", "20", "6", kType1BadReference},
      {"10", "0", "6", kType1BadK},          {"10", "101", "6", kType1BadK},
      {"10", "20", "0", kType1BadL},         {"10", "20", "x", kType1BadL},
  };
  for (const auto& c : kBad) {
    SCOPED_TRACE(std::string(c.reference) + " " + c.k + " " + c.l);
    EXPECT_FALSE(logic.Compute(0, 0, c.reference, c.k, c.l));
    EXPECT_EQ(logic.Error(), c.error);
  }
  EXPECT_FALSE(logic.Compute(2, 0, "10", "20", "6"));
  EXPECT_EQ(logic.Error(), kType1NoBlock);

  ASSERT_TRUE(logic.Compute(0, 0, "10,0", "15", "4"));  // a typed comma is a decimal point
  EXPECT_EQ(logic.Block(), f.a);
  EXPECT_EQ(logic.Parameter(), 1);
  EXPECT_NEAR(logic.Study().cg, 0.15 * 0.2 / (4 * 0.1), 1e-12);
  ASSERT_EQ(logic.Rows().size(), 13u);
  EXPECT_EQ(logic.Rows()[1].value, "10.10000");
  const std::vector<std::string> lines = logic.ConclusionLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Type1VerdictText(logic.Study()));
  EXPECT_EQ(lines[2], Type1CountWarning(logic.Study()));

  // A refused study is computed and says why; it has no rows.
  ASSERT_TRUE(logic.Compute(0, 1, "50", "20", "6"));
  EXPECT_TRUE(logic.Rows().empty());
  EXPECT_EQ(logic.ConclusionLines(), std::vector<std::string>{std::string(kType1NoTolerance)});
  EXPECT_TRUE(f.fake.messages.shown.empty());
}

}  // namespace
}  // namespace mv
