#include "app/import_window_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGood =
    "MORVALEN EXCHANGE FORMAT\r\nVERSION 3\r\nCREATE DATASET PROCESS=\"Линия\"\r\n"
    "CREATE PARAMETER \"Диаметр\" ALIAS=D\r\nCREATE BLOCK \"Б1\"\r\nADD SAMPLE\r\nADD POINT D=1\r\n";

TEST(ImportWindowLogic, NamesTheOptionsWindowRefuses) {
  const struct {
    const char* name;
    const char* refusal;  // "" when taken
  } kCases[] = {{"", "Не указано имя файла для импорта"},
                {"   ", "Не указано имя файла для импорта"},
                {"/d/x", "Неизвестное расширение имени файла - /d/x"},
                {"/d/x.mvl", "Неизвестное расширение имени файла - /d/x.mvl"},
                {"/d/x.MEF", ""},
                {" /d/x.smp ", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> refusal = ImportNameRefusal(c.name);
    EXPECT_EQ(refusal.value_or(""), c.refusal);
  }
  EXPECT_EQ(SmpImportRefusal(nullptr).value_or(""), "Импорт файлов *.smp возможен только в открытый набор данных");
  EXPECT_FALSE(SmpImportRefusal(test::SampleDataset().get()));
}

class ImportWindowLogicTest : public ::testing::Test {
 protected:
  bool Logged(std::string_view text) const {
    return std::any_of(m_fake.log.lines.begin(), m_fake.log.lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  ImportShell m_shell;
};

// "Обновить" on a file that went away says so and keeps the last check.
TEST_F(ImportWindowLogicTest, AVanishedFileIsToldAndTheCheckStays) {
  const std::string file = m_dir.Path("x.mef");
  test::WriteFileBytes(file, kGood);
  ImportOptions options;
  options.SetFileName(file);
  ImportWindowLogic logic(options, m_shell);
  ASSERT_TRUE(logic.Check());
  fs::remove(file);
  EXPECT_FALSE(logic.Reload());
  EXPECT_EQ(m_fake.messages.Texts(), std::vector<std::string>{"Файл для импорта не найден:\r\n\r\n" + file});
  EXPECT_TRUE(logic.CanImport());
  // Leaving after a good check is logged; a successful import is not cancelled afterwards.
  logic.Leave();
  EXPECT_TRUE(Logged("Cancel import"));
}

// The import runs only on a good check; the file goes only when the result is in place and
// the option asks; the options keep what the window set.
TEST_F(ImportWindowLogicTest, TheSourceGoesOnlyWhenPlacedAndAsked) {
  const struct {
    bool deleteAfter;
    bool sourceMayGo;
    bool deleted;
  } kCases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.deleteAfter << c.sourceMayGo);
    const std::string file = m_dir.Path("y.mef");
    test::WriteFileBytes(file, kGood);
    ImportOptions options;
    options.SetFileName(file);
    ImportWindowLogic logic(options, m_shell);
    ASSERT_TRUE(logic.Check());
    logic.SetDeleteAfter(c.deleteAfter);
    bool placedOne = false;
    ASSERT_TRUE(logic.Import([&](ImportPlan& plan) {
      placedOne = plan.built != nullptr;
      return ImportWindowLogic::Placement{true, c.sourceMayGo};
    }));
    EXPECT_TRUE(placedOne);
    EXPECT_EQ(fs::exists(file), !c.deleted);
    EXPECT_EQ(logic.Options().deleteAfter, c.deleteAfter);
    EXPECT_FALSE(logic.CanImport());  // done: not twice
    m_fake.log.lines.clear();
    logic.Leave();
    EXPECT_FALSE(Logged("Cancel import"));
  }
}

}  // namespace
}  // namespace mv
