#pragma once
// "Настройки графиков MSA": the program-wide options of the study charts, for one study kind.
// The window works on a copy of the record; its pages and captions come from
// msa/msa_chart_options_pages.h, and OK hands the copy to MergeEditedOptions, so only the bytes
// of the common page and of the shown kind page can change.

#include <QDialog>

#include "msa/msa_chart_options.h"
#include "msa/msa_chart_options_pages.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace mv::ui {

class MsaChartOptionsWindow : public QDialog {
  Q_OBJECT

 public:
  MsaChartOptionsWindow(const msa::MsaChartOptions& options, int studyKind, bool openCommonPage,
                        QWidget* parent = nullptr);

  // The copy as the controls left it (every byte, the hidden kinds' included).
  const msa::MsaChartOptions& Edited() const { return m_edited; }
  QTabWidget* Pages() const { return m_pages; }

 private:
  QWidget* CommonPage();
  QWidget* KindPage(const msa::MsaOptionsPage& page);
  void EditPictureSize();
  void ChooseColour(int index);
  void ShowColour(int index);

  msa::MsaChartOptions m_edited;
  QTabWidget* m_pages = nullptr;
  QLabel* m_pictureSize = nullptr;
  QPushButton* m_colours[4] = {};
};

// The window for a study of `studyKind`; its kind page is the active one unless openCommonPage.
// True, with `options` merged from the window, when it was closed with OK.
bool EditOptions(msa::MsaChartOptions& options, int studyKind, bool openCommonPage, QWidget* parent);

}  // namespace mv::ui
