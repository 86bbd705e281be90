#pragma once
// The state and rules of the type 1 gauge study window, without the window: the quantitative
// blocks and parameters to choose from, the reference value proposed for a parameter, the
// check of the typed reference, K and L, the study and the texts the window shows. The window
// forwards every command here.

#include <string>
#include <string_view>
#include <vector>

#include "analysis/type1_study.h"

namespace mv {

class TDatasetSPC;

class Type1WindowLogic {
 public:
  struct Choice {
    int position = 0;
    std::string text;
  };

  // `block` is the block selected in the dataset window (its position; 0 or another kind: the
  // first quantitative block is proposed).
  Type1WindowLogic(const TDatasetSPC& dataset, int block);

  const TDatasetSPC& Dataset() const { return *m_dataset; }
  const std::vector<Choice>& Blocks() const { return m_blocks; }
  const std::vector<Choice>& Parameters() const { return m_parameters; }
  int InitialBlockIndex() const { return m_initialBlock; }
  // The reference proposed for parameter `index` of Parameters(): its nominal, else the middle
  // of its tolerance, with its decimals; "" without either.
  std::string ProposedReference(int index) const;

  // Checks the typed texts and computes the study of block `blockIndex` and parameter
  // `parameterIndex` (indexes into the lists). False with Error() (the study's text of the
  // field: kType1BadReference, kType1BadK, kType1BadL) when a text is not a number in range or an index is outside its list; a study that is refused is computed (true) and says
  // why in its verdict.
  bool Compute(int blockIndex, int parameterIndex, std::string_view reference, std::string_view k,
               std::string_view l);
  const std::string& Error() const { return m_error; }
  const Type1Study& Study() const { return m_study; }
  // The position of the parameter last computed (0 before).
  int Parameter() const { return m_parameter; }
  int Block() const { return m_block; }

  // The figures as the report shows them (none when the study was refused).
  std::vector<Type1FigureRow> Rows() const;
  // The verdict, then the bias test and the warning of few readings where there is one; the
  // refusal alone when the study was refused.
  std::vector<std::string> ConclusionLines() const;

 private:
  const TDatasetSPC* m_dataset;
  std::vector<Choice> m_blocks;
  std::vector<Choice> m_parameters;
  int m_initialBlock = 0;
  std::string m_error;
  Type1Study m_study;
  int m_parameter = 0;
  int m_block = 0;
};

}  // namespace mv
