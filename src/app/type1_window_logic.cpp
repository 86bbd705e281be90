/*
 * Backs the type-1 study window over a dataset. The constructor lists the dataset's quantitative
 * blocks and parameters by position and name. Compute checks the typed reference, k and l and runs
 * the study for the chosen pair, and Rows and ConclusionLines present the last result. The indexes
 * passed in refer to these lists, not to dataset positions.
 */
#include "app/type1_window_logic.h"

#include <cmath>

#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {

Type1WindowLogic::Type1WindowLogic(const TDatasetSPC& dataset, int block) : m_dataset(&dataset) {
  for (const int b : dataset.BlockList(DataKind::Var)) {
    // m_initialBlock becomes the list index of the given block, and keeps its default when that
    // block is not among the quantitative ones.
    if (b == block) m_initialBlock = static_cast<int>(m_blocks.size());
    m_blocks.push_back({b, dataset.Block(b)->name});
  }
  for (const int p : dataset.OrderList(DataKind::Var)) m_parameters.push_back({p, dataset.Parameter(p)->name});
}

std::string Type1WindowLogic::ProposedReference(int index) const {
  if (index < 0 || index >= static_cast<int>(m_parameters.size())) return {};
  const TSPCParameter& p = *m_dataset->Parameter(m_parameters[static_cast<std::size_t>(index)].position);
  if (const auto nominal = p.Nominal()) return FormatFixed(*nominal, p.decimals);
  const auto lsl = p.Lsl();
  const auto usl = p.Usl();
  // Without a nominal, the middle of both tolerance limits is proposed with one more decimal, e.g.
  // 9.9 and 10.2 at 1 decimal give 10.05. With only one limit nothing is proposed.
  if (lsl && usl) return FormatFixed((*lsl + *usl) / 2, p.decimals + 1);
  return {};
}

bool Type1WindowLogic::Compute(int blockIndex, int parameterIndex, std::string_view reference, std::string_view k,
                               std::string_view l) {
  m_error.clear();
  if (blockIndex < 0 || blockIndex >= static_cast<int>(m_blocks.size())) {
    m_error = std::string(kType1NoBlock);
    return false;
  }
  if (parameterIndex < 0 || parameterIndex >= static_cast<int>(m_parameters.size())) {
    m_error = std::string(kType1NotQuantitative);
    return false;
  }
  const auto x = TypedNumberValue(reference);
  if (!x || !std::isfinite(*x)) {
    m_error = std::string(kType1BadReference);
    return false;
  }
  const auto kValue = TypedNumberValue(k);
  // k must lie in (0, 100]; a NaN fails both comparisons and is refused.
  if (!kValue || !(*kValue > 0 && *kValue <= 100)) {
    m_error = std::string(kType1BadK);
    return false;
  }
  const auto lValue = TypedNumberValue(l);
  if (!lValue || !(*lValue > 0) || !std::isfinite(*lValue)) {
    m_error = std::string(kType1BadL);
    return false;
  }
  // The positions and the study change only after every check passed, so a refused input leaves
  // the previous result shown.
  m_block = m_blocks[static_cast<std::size_t>(blockIndex)].position;
  m_parameter = m_parameters[static_cast<std::size_t>(parameterIndex)].position;
  m_study = ComputeType1Study(*m_dataset, m_parameter, m_block, {*x, *kValue, *lValue});
  return true;
}

std::vector<Type1FigureRow> Type1WindowLogic::Rows() const {
  if (!m_study.computed) return {};
  const TSPCParameter* p = m_dataset->Parameter(m_parameter);
  return Type1FigureRows(m_study, p ? p->decimals : 0, p ? p->unit : std::string());
}

std::vector<std::string> Type1WindowLogic::ConclusionLines() const {
  // A study that was not computed gives its refusal text as the only line.
  if (!m_study.computed) return {m_study.refusal};
  std::vector<std::string> lines = {Type1VerdictText(m_study), Type1BiasText(m_study)};
  if (std::string warning = Type1CountWarning(m_study); !warning.empty()) lines.push_back(std::move(warning));
  return lines;
}

}  // namespace mv
