#pragma once
// The logic of the report kind editor and of its picture dialog. The editor owns the copy of the
// report kind it edits; the caller takes the copy back only when Accept() holds. The parameter
// list offers the parameters of the kind's data kind, the column list the catalogue's columns
// offered to it (and any the kind already holds, so that editing never drops one), the picture
// list at most five pictures.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "reports/report_kinds.h"

namespace mv {

class TDatasetSPC;

class ReportKindEditorLogic {
 public:
  // `position` is the kind's place in `list`, 0 for a new kind (or a copy).
  ReportKindEditorLogic(const TDatasetSPC& dataset, const TReportKindList& list, int position, TReportKind kind);

  const TReportKind& Kind() const { return m_kind; }
  TReportKind& Kind() { return m_kind; }
  const TDatasetSPC& Dataset() const { return *m_dataset; }
  bool IsNew() const { return m_position == 0; }
  std::string Caption() const { return ReportKindEditorCaption(m_kind.dataKind); }
  // "Изменено: 08.03.2024 18:00".
  std::string ChangedText() const { return ReportKindChangedText(m_kind); }
  // The value scale is offered for attribute data only.
  bool ValueScaleOffered() const { return m_kind.dataKind == DataKind::Attr; }

  // --- parameters ---
  struct ParameterRow {
    std::int32_t id = 0;
    std::string name;
    bool ticked = false;
  };
  // The parameters of the data kind in their order, each ticked when the kind lists it.
  std::vector<ParameterRow> Parameters() const;
  // "только выбранные" (true) or "все, имеющиеся в наборе данных" (false).
  bool OnlySelected() const { return m_onlySelected; }
  void SetOnlySelected(bool only) { m_onlySelected = only; }
  // Ticking a parameter chooses "только выбранные"; false when a 21st is refused.
  bool TickParameter(std::int32_t id, bool ticked);

  // --- columns ---
  // The catalogue's columns offered to the data kind, in the editor's order, then those the kind
  // holds that the catalogue does not offer to it.
  std::vector<int> ColumnChoices() const;
  bool ColumnChosen(int number) const;
  // Adds a column at the end or removes it; false when refused (the 41st, a number outside the
  // catalogue).
  bool SetColumn(int number, bool chosen);
  // "Сигма С" for the column's long name.
  static std::string ColumnName(int number);

  // --- pictures ---
  // " #", " Название", " Параметры" of each picture.
  std::vector<std::array<std::string, 3>> PictureRows() const;
  // The sixth picture is refused with its message (not logged).
  bool CanAddPicture() const;
  bool AddPicture(TReportImage picture);
  void ReplacePicture(int index, TReportImage picture);  // 0-based
  // Deletes after the question "Вы действительно желаете удалить рисунок "..."?".
  bool DeletePicture(int index);

  // OK: trims and cuts the texts, runs the checks in order (the first failing one's message is
  // shown and false returned), stores every parameter of the data kind when "все, имеющиеся в
  // наборе данных" is chosen, and sets the change time.
  bool Accept(TDateTime now);

 private:
  const TDatasetSPC* m_dataset;
  const TReportKindList* m_list;
  int m_position;
  TReportKind m_kind;
  bool m_onlySelected;
};

// The picture dialog: the picture types of the data kind and the parameters, headed by
// "<общий список>" (all of the report's parameters).
class PictureDialogLogic {
 public:
  PictureDialogLogic(const TDatasetSPC& dataset, DataKind kind, TReportImage picture);

  // "Рисунок в отчете по количественным данным".
  std::string Caption() const;
  const TReportImage& Picture() const { return m_picture; }
  TReportImage& Picture() { return m_picture; }

  // The types offered, in catalogue order, and the current one's index there (-1: none).
  const std::vector<int>& Types() const { return m_types; }
  int TypeIndex() const;
  void SetTypeIndex(int index);
  // "<общий список>" and the names of the parameters of the data kind; the current choice's
  // index (0: the general list; -1: the picture's parameter is gone).
  std::vector<std::string> ParameterChoices() const;
  int ParameterIndex() const;
  void SetParameterIndex(int index);
  // Before the picture's options are set up: a picture for one parameter that no longer exists
  // is refused with "Не найден параметр для построения рисунка".
  bool CanSetUp() const;
  // The options were edited: they are the picture's own from now on.
  void OptionsEdited() { m_picture.oursOptions = true; }
  bool IsHistogram() const { return m_picture.kind == TReportImage::kHistogramKind; }

 private:
  const TDatasetSPC* m_dataset;
  DataKind m_kind;
  TReportImage m_picture;
  std::vector<int> m_types;
  std::vector<int> m_parameters;  // positions of the parameters of the data kind
};

}  // namespace mv
