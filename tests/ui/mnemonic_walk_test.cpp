// The whole main window walked by its mnemonics as the user sees it: the menu bar, the dataset
// tabs and the page in front.

#include <gtest/gtest.h>

#include <QAction>

#include <string>

#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"
#include "ui/frm_main.h"
#include "mnemonics.h"
#include "ui_test_app.h"

namespace mv {
namespace {

class MnemonicWalk : public ::testing::Test {
 protected:
  void SetUp() override { test::UiApp(); }
};

// Over the whole window as the user sees it (the menu bar, the tabs and the dataset page in
// front: an SPC dataset's, then a new MSA dataset's), every drawn mnemonic is the only one of its
// letter and Alt with it reaches what it underlines.
TEST_F(MnemonicWalk, MainWindowOnAnSpcAndAnMsaPage) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string spc = dir.Path("вал.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(spc, "Токарная обработка"));
  ui::TfrmMain frmMain;
  frmMain.show();
  fake.fileDialogs.choices = {spc};
  frmMain.findChild<QAction*>(QStringLiteral("actOpen"))->trigger();
  {
    SCOPED_TRACE("SPC dataset page");
    test::ExpectWorkingMnemonics(&frmMain);
  }
  fake.messages.answers.push_back(true);
  frmMain.findChild<QAction*>(QStringLiteral("actNewMsa"))->trigger();
  {
    SCOPED_TRACE("MSA dataset page");
    test::ExpectWorkingMnemonics(&frmMain);
  }
}

}  // namespace
}  // namespace mv
