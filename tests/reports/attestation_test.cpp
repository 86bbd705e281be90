#include "reports/attestation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/param_stat.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

constexpr std::int32_t kDiameterId = 17;

// One quantitative parameter "Диаметр" (tolerance 9..11) and one block whose samples hold the
// values given, sample by sample.
struct Process {
  TDatasetSPC ds;
  int block = 0;

  explicit Process(const std::vector<std::vector<double>>& samples) {
    TSPCParameter p;
    p.name = "Диаметр";
    p.decimals = 3;
    EXPECT_EQ(ds.SetParameter(0, kDiameterId, p), 1);
    ds.Parameter(1)->SetTolerance(9, 11, 10);
    block = ds.AddBlock(0, "Смена", SamplingMode::Samples, block_flag::kDates, 0, DataKind::Var, "", "");
    for (const auto& values : samples) {
      TSPCBlock& b = *ds.Block(block);
      EXPECT_TRUE(b.AddSample("", "", true));
      const int s = b.SampleCount();
      EXPECT_TRUE(b.Sample(s)->AddPoints(static_cast<int>(values.size())));
      for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(ds.SetValue(block, s, static_cast<int>(i) + 1, 1, values[i]));
    }
    ds.ComputeAllStats();
  }

  AttestationSetup Setup(int first = 1, int last = 0) const { return {block, first, last, 0}; }
  TParamStat Stat() const {
    const int blocks[] = {block};
    return ComputeParamStat(ds, 1, blocks, 1, 0);
  }
};

// 25 samples of 5 around `centre` with a small, fixed scatter.
std::vector<std::vector<double>> Steady(double centre = 10, int count = 25, int size = 5, double spread = 0.2) {
  std::vector<std::vector<double>> out;
  for (int s = 0; s < count; ++s) {
    std::vector<double> values;
    for (int i = 0; i < size; ++i) values.push_back(centre + spread * std::sin(1.7 * (s * size + i) + 0.3));
    out.push_back(values);
  }
  return out;
}

TAttestCondition Index(int characteristic, double norm, std::int32_t paramId = kDiameterId) {
  TAttestCondition c;
  c.paramId = paramId;
  c.characteristic = static_cast<std::uint8_t>(characteristic);
  c.norm = norm;
  return c;
}

TAttestCondition Stable(int set) {
  TAttestCondition c;
  c.paramId = kDiameterId;
  c.kind = attest::kStability;
  c.chartSet = static_cast<std::uint8_t>(set);
  return c;
}

TEST(Attestation, IndexAgainstItsNorm) {
  Process p(Steady());
  const TParamStat stat = p.Stat();
  ASSERT_EQ(stat.cpk.status, cap_status::kComputed);
  const double cpk = stat.cpk.value;
  const struct {
    double norm;
    bool passes;
  } cases[] = {{cpk, true}, {cpk - 0.01, true}, {cpk + 1e-6, false}, {0.3, true}};
  for (const auto& c : cases) {
    std::vector<TAttestCondition> conditions = {Index(2, c.norm)};
    const AttestationResult r = EvaluateConditions(p.ds, p.Setup(), conditions);
    ASSERT_EQ(r.conditions.size(), 1u);
    EXPECT_EQ(r.conditions[0].value, "Cpk=" + FormatTrimmed(cpk, 2));
    EXPECT_EQ(r.conditions[0].passed, c.passes) << c.norm;
    EXPECT_EQ(r.approved, c.passes);
    EXPECT_EQ(conditions[0].position, 1);
  }
}

TEST(Attestation, IndexStates) {
  Process p(Steady());
  // A sample range past the end takes no sample: nothing is computed.
  std::vector<TAttestCondition> one = {Index(1, 1)};
  EXPECT_EQ(EvaluateConditions(p.ds, p.Setup(40, 50), one).conditions[0].value, "Не вычислялось");
  EXPECT_EQ(EvaluateConditions(p.ds, p.Setup(40, 50), one, Lang::En).conditions[0].value, "Not counted");
  // Nor is the nonconformity level, which would otherwise read 0 PPM and pass.
  std::vector<TAttestCondition> q = {Index(5, 100)};
  const AttestationResult none = EvaluateConditions(p.ds, p.Setup(40, 50), q);
  EXPECT_EQ(none.conditions[0].value, "Не вычислялось");
  EXPECT_FALSE(none.approved);
  // Three samples are too few for Cp: the index does not exist.
  const AttestationResult few = EvaluateConditions(p.ds, p.Setup(1, 3), one);
  EXPECT_EQ(few.conditions[0].value, "Не существует");
  EXPECT_FALSE(few.conditions[0].passed);
}

// Every value the same: sigma is zero and the indices cannot be computed. Such a process passes
// only while that value lies within the tolerance.
TEST(Attestation, SigmaZeroPassesOnlyWithinTheTolerance) {
  const struct {
    double value;
    bool passes;
    const char* q;
  } cases[] = {{10, true, "Q=0 PPM"}, {12, false, "Q=1 000 000 PPM"}};
  for (const auto& c : cases) {
    Process p(Steady(c.value, 25, 5, 0));
    std::vector<TAttestCondition> conditions = {Index(2, 1.33), Index(3, 1.33), Index(5, 100)};
    const AttestationResult r = EvaluateConditions(p.ds, p.Setup(), conditions);
    ASSERT_EQ(r.conditions.size(), 3u);
    EXPECT_EQ(r.conditions[0].value, "Не может быть рассчитано (сигма нулевая)");
    EXPECT_EQ(r.conditions[0].passed, c.passes) << c.value;
    EXPECT_EQ(r.conditions[1].passed, c.passes) << c.value;
    EXPECT_EQ(r.conditions[2].value, c.q);
    EXPECT_EQ(r.conditions[2].passed, c.passes) << c.value;
    EXPECT_EQ(r.approved, c.passes);
  }
}

TEST(Attestation, NonconformityLevelInPpm) {
  // Wide scatter around the upper limit's neighbourhood, so that the estimate is not zero.
  Process p(Steady(10.4, 25, 5, 0.5));
  const TParamStat stat = p.Stat();
  ASSERT_TRUE(stat.hasPercents);
  const double ppm = stat.percentTotal * 10000;
  ASSERT_GT(ppm, 0);
  const struct {
    double norm;
    bool passes;
  } cases[] = {{ppm, true}, {ppm * 1.001, true}, {ppm * 0.999, false}};
  for (const auto& c : cases) {
    std::vector<TAttestCondition> conditions = {Index(5, c.norm)};
    const AttestationResult r = EvaluateConditions(p.ds, p.Setup(), conditions);
    EXPECT_EQ(r.conditions[0].value, "Q=" + FormatAttestNumber(ppm) + " PPM");
    EXPECT_EQ(r.conditions[0].passed, c.passes) << c.norm;
  }
}

TEST(Attestation, MissingParameterFailsAndTheRestIsEvaluated) {
  Process p(Steady());
  std::vector<TAttestCondition> conditions = {Index(2, 0.3, 999), Index(2, 0.3)};
  const AttestationResult r = EvaluateConditions(p.ds, p.Setup(), conditions);
  ASSERT_EQ(r.conditions.size(), 2u);
  EXPECT_EQ(r.conditions[0].value, "Параметр не найден");
  EXPECT_FALSE(r.conditions[0].passed);
  EXPECT_EQ(conditions[0].position, 0);
  EXPECT_TRUE(r.conditions[1].passed);
  EXPECT_FALSE(r.approved);
  EXPECT_EQ(AttestationVerdictText(r.approved), "Результат:  процесс не аттестован");
  std::vector<TAttestCondition> again = {Index(2, 0.3, 999)};
  EXPECT_EQ(EvaluateConditions(p.ds, p.Setup(), again, Lang::En).conditions[0].value, "Parameter not found");
}

TEST(Attestation, InvalidConditionFailsWithoutText) {
  Process p(Steady());
  std::vector<TAttestCondition> conditions = {Index(9, 1), Stable(7), Index(2, std::nan(""))};
  const AttestationResult r = EvaluateConditions(p.ds, p.Setup(), conditions);
  for (const ConditionResult& c : r.conditions) {
    EXPECT_FALSE(c.passed);
    EXPECT_EQ(c.value, "");
  }
}

TEST(Attestation, Stability) {
  // A steady process: every kind of the set is Ok.
  Process steady(Steady());
  std::vector<TAttestCondition> xr = {Stable(1)};
  const AttestationResult ok = EvaluateConditions(steady.ds, steady.Setup(), xr);
  EXPECT_EQ(ok.conditions[0].value, "X: Ok; R: Ok");
  EXPECT_TRUE(ok.approved);

  // The x-MR set looks at the individuals and the moving ranges only.
  std::vector<TAttestCondition> xmr = {Stable(4)};
  const AttestationResult individuals = EvaluateConditions(steady.ds, steady.Setup(), xmr);
  ASSERT_EQ(individuals.conditions[0].charts.size(), 2u);
  EXPECT_EQ(individuals.conditions[0].charts[0].kind, ChartKind::Individuals);
  EXPECT_EQ(individuals.conditions[0].charts[1].kind, ChartKind::MovingRange);
  EXPECT_EQ(individuals.conditions[0].value.substr(0, 3), "x: ");

  // The last ten samples run high and scatter widely: the means leave their limits and run on
  // one side, the ranges leave theirs.
  auto shifted = Steady(10, 15, 5, 0.05);
  const auto wide = Steady(10.6, 10, 5, 0.6);
  shifted.insert(shifted.end(), wide.begin(), wide.end());
  Process p(shifted);
  const AttestationResult r = EvaluateConditions(p.ds, p.Setup(), xr);
  EXPECT_FALSE(r.approved);
  EXPECT_EQ(r.conditions[0].value, "X: точки за КГ и серии; R: точки за КГ и серии");
  const AttestationResult en = EvaluateConditions(p.ds, p.Setup(), xr, Lang::En);
  EXPECT_EQ(en.conditions[0].value, "X: points out of CL & series; R: points out of CL & series");

  // One-point samples leave nothing the X and R charts can take: no value, failed.
  Process single(Steady(10, 25, 1, 0.2));
  const AttestationResult none = EvaluateConditions(single.ds, single.Setup(), xr);
  EXPECT_EQ(none.conditions[0].value, "");
  EXPECT_FALSE(none.conditions[0].passed);
}

TEST(Attestation, ConditionsOfAKind) {
  Process p(Steady());
  TAttestKind kind;
  kind.AddCondition(Index(2, 0.3));
  kind.AddCondition(Stable(1));
  const AttestationResult r = EvaluateAttestation(p.ds, p.Setup(), kind);
  EXPECT_TRUE(r.approved);
  EXPECT_EQ(kind.conditions[1].position, 1);
  EXPECT_EQ(AttestationVerdictText(r.approved), "Результат:  процесс аттестован");
}

}  // namespace
}  // namespace mv
