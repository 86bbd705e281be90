#pragma once
// Hypothesis-test studies the computation's and the chart's tests share.

#include <cstddef>
#include <cstdint>

#include "msa/attribute_study.h"
#include "msa/msa_inspection.h"

namespace mv::test {

// A study of `ops` operators and `trials` trials whose every decision equals REF; parts below
// `firstAccepted` (1-based) have REF 0.
inline TMSAInspection_Range StudyAtRef(int parts, int ops, int trials, int firstAccepted) {
  TMSAInspection_Range s;
  s.operatorCount = static_cast<std::uint8_t>(ops);
  s.trials = static_cast<std::uint8_t>(trials);
  s.refMethod = 1;
  for (int i = 0; i < ops; ++i) s.operators[static_cast<std::size_t>(i)] = {1, static_cast<char>('A' + i), 0};
  for (int p = 1; p <= parts; ++p) {
    RangePart part;
    part.refDecision = p >= firstAccepted ? 1 : 0;
    for (int i = 1; i <= ops; ++i) {
      for (int g = 1; g <= trials; ++g) msa::SetDecision(part, i, g, part.refDecision);
    }
    s.parts.push_back(part);
  }
  return s;
}

// The worked study: 20 parts, A and B, one trial; parts 1-9 REF 0; B as REF; A accepts part 9
// and rejects 10 and 11 (A 85 % in 62.107 .. 96.793, B 100 %, both kappas 0.70, unequal
// effectiveness).
inline TMSAInspection_Range WorkedStudy() {
  TMSAInspection_Range s = StudyAtRef(20, 2, 1, 10);
  msa::SetDecision(s.parts[8], 1, 1, 1);
  msa::SetDecision(s.parts[9], 1, 1, 0);
  msa::SetDecision(s.parts[10], 1, 1, 0);
  return s;
}

}  // namespace mv::test
