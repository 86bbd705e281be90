#pragma once
// The report kind editor (main page, parameters, columns, pictures, fonts) and its picture and
// picture-size dialogs. Each holds the logic object that owns the copy it edits; the caller's
// record changes only on OK.

#include <QDialog>

#include "app/report_kind_editor_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace mv::ui {

class ReportKindEditor : public QDialog {
  Q_OBJECT

 public:
  ReportKindEditor(const TDatasetSPC& dataset, const TReportKindList& list, int position, const TReportKind& kind,
                   QWidget* parent = nullptr);
  ~ReportKindEditor() override;
  ReportKindEditorLogic& Logic() { return m_logic; }

  // Refuses (its message) when the dataset has no parameter of the kind's data kind; else shows
  // the editor and, on OK, replaces `kind`.
  static bool Edit(const TDatasetSPC& dataset, const TReportKindList& list, int position, TReportKind& kind,
                   QWidget* parent);

  void AddPicture();
  void EditPicture();
  void DeletePicture();
  void EditGraphOutput();
  void EditFonts();

 private:
  void accept() override;
  void TakeFields();
  void FillPictures();

  ReportKindEditorLogic m_logic;
  QTabWidget* m_pages = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_header = nullptr;
  QLineEdit* m_note = nullptr;
  QCheckBox* m_processPicture = nullptr;
  QCheckBox* m_paramTable = nullptr;
  QCheckBox* m_sourceData = nullptr;
  QCheckBox* m_creationTime = nullptr;
  QCheckBox* m_application = nullptr;
  QCheckBox* m_attestIcons = nullptr;
  QComboBox* m_valueScale = nullptr;
  QCheckBox* m_extendedTests = nullptr;
  QCheckBox* m_extendedIntervals = nullptr;
  QComboBox* m_extendedMethod = nullptr;
  QRadioButton* m_allParameters = nullptr;
  QRadioButton* m_onlySelected = nullptr;
  QListWidget* m_parameters = nullptr;
  QListWidget* m_columns = nullptr;
  QTreeWidget* m_pictures = nullptr;
  QLabel* m_graphOutput = nullptr;
};

class PictureDialog : public QDialog {
  Q_OBJECT

 public:
  PictureDialog(const TDatasetSPC& dataset, DataKind kind, const TReportImage& picture, QWidget* parent = nullptr);
  ~PictureDialog() override;
  PictureDialogLogic& Logic() { return m_logic; }
  static bool Edit(const TDatasetSPC& dataset, DataKind kind, TReportImage& picture, QWidget* parent);

  // The options button: the chart or histogram options dialog on the picture's copy.
  void EditOptions();

 private:
  PictureDialogLogic m_logic;
  QComboBox* m_type = nullptr;
  QComboBox* m_parameter = nullptr;
};

class PictureSizeDialog : public QDialog {
  Q_OBJECT

 public:
  // The width is offered within minWidth..maxWidth (a width outside shows as the nearer limit).
  PictureSizeDialog(const TGraphOutOptions& options, QWidget* parent = nullptr,
                    int minWidth = TGraphOutOptions::kDialogMinWidth, int maxWidth = TGraphOutOptions::kMaxWidth);
  TGraphOutOptions Result() const;
  static bool Edit(TGraphOutOptions& options, QWidget* parent, int minWidth = TGraphOutOptions::kDialogMinWidth,
                   int maxWidth = TGraphOutOptions::kMaxWidth);

 private:
  void ShowPixels();

  TGraphOutOptions m_options;
  QSpinBox* m_width = nullptr;
  QSpinBox* m_height = nullptr;
  QComboBox* m_format = nullptr;
  QCheckBox* m_centre = nullptr;
  QLabel* m_pixels = nullptr;
};

}  // namespace mv::ui
