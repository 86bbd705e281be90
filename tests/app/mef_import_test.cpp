/*
 * Tests the import of exchange files: the check that reads a text into an ImportPlan, and the
 * execution that builds a new dataset or changes the current one from that plan. TestShell answers
 * what both steps ask of the application (the current dataset, path expansion, open files and free
 * slots), and each test's FakePlatform supplies the log, messages, clock and prompts that the
 * assertions read. A rule table gives one message per broken rule. Later tests cover the listing,
 * the summary, target and template names, and round trips of the writer's output. They also check
 * that a failed or refused import leaves the current dataset's encoded bytes unchanged.
 */
#include "app/mef_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/cp1251.h"
#include "core/date_time.h"
#include "core/text.h"
#include "spc/mef_writer.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Check puts this mark before each test text, and tests that call CheckImportBytes directly add it
// themselves; the round trip passes the writer's bytes unchanged.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The two lines every file must start with, in this order, as FormatMustComeFirst requires.
constexpr std::string_view kHead = "MORVALEN EXCHANGE FORMAT\nVERSION 3\n";
// Its folder resolves a relative SAVEAS name, so out.dat becomes /data/in/out.dat, and its base
// name gives the default target /data/in/x.mvl.
constexpr std::string_view kFileName = "/data/in/x.mef";

// The import's view of the application; its public fields let each test choose the current
// dataset, whether that dataset counts as SPC, whether a new dataset has a free slot, and which
// file name counts as open.
class TestShell final : public ImportShell {
 public:
  TDatasetSPC* CurrentDataset() override { return current; }
  bool CurrentIsSpc() const override { return spc; }
  std::string CurrentName() const override { return current ? current->fileName : std::string(); }
  std::string ExpandPath(std::string_view text) const override {
    std::string s(text);
    // Only a leading "$Data" is replaced, so '$Data\t\base.mvl' becomes "/expanded\t\base.mvl";
    // SaveAsAndPatternNames expects the import to turn that into /expanded/t/base.mvl.
    if (s.rfind("$Data", 0) == 0) s.replace(0, 5, "/expanded");
    return s;
  }
  // Exactly one name counts as open, and an empty openFile matches only an empty name.
  bool IsFileOpen(const std::string& fileName) const override { return fileName == openFile; }
  bool HasFreeSlot() const override { return freeSlot; }

  TDatasetSPC* current = nullptr;
  bool spc = true;
  bool freeSlot = true;
  std::string openFile;
};

// The text (UTF-8, behind the byte-order mark) checked as the import file kFileName.
bool Check(ImportPlan& plan, std::string_view text, ImportShell& shell) {
  return CheckImportBytes(plan, std::string(kBom) + std::string(text), std::string(kFileName), shell);
}

std::string WithHead(std::string_view body) { return std::string(kHead) + std::string(body); }

// A new dataset with one parameter of each kind and one block of each kind.
constexpr std::string_view kNewTwoKinds =
    "CREATE DATASET PROCESS=\"Линия\"\n"
    "CREATE PARAMETER \"Диаметр\" ALIAS=D UNIT=\"мм\" DECIMALS=2\n"
    "CREATE PARAMETER \"Брак\" ALIAS=B DATATYPE=Attr TYPE=units\n"
    "CREATE BLOCK \"Б1\"\n"
    "CREATE BLOCK \"Б2\" DATATYPE=Attr\n"
    "ADD SAMPLE SIZE=50\n";

// --- the check: the rules and their messages ---

struct RuleCase {
  // Shown through SCOPED_TRACE so that a failing row can be found.
  const char* name;
  std::string body;  // after the format lines
  const char* message;  // "" when the file passes
};

// A row should pass only when its message is empty, and a passing file must leave the error empty.
// Messages quote values upper-cased and directly after the key without "=", as in "DECIMALS6" and
// "LSLABC". Names are compared without regard to case, as the "two names" row with X and x shows.
TEST(MefImportCheck, RulesGiveTheirMessages) {
  // A new dataset with one quantitative parameter X, which is enough for CREATE BLOCK.
  const std::string newPar = "CREATE DATASET\nCREATE PARAMETER X ALIAS=X\n";
  // Adds a block and a sample, so an ADD POINT for X may follow.
  const std::string var = newPar + "CREATE BLOCK B\nADD SAMPLE\n";
  // Ends in the alternative block Б2 with a sample of size 50, so a point there may name the
  // alternative B; naming D gives the kind mismatch.
  const std::string attr = std::string(kNewTwoKinds);
  const RuleCase cases[] = {
      {"unknown command", "CREATE DATASET\nFROB 1\n", "неизвестная команда (FROB)"},
      {"version not a number", "VERSION x\n", "неверно указано целое число - X"},
      {"version missing", "VERSION\n", "неверно указано целое число - "},
      {"codepage 866", "CODEPAGE 866\n", "неподдерживаемая кодовая страница - 866 (допустимо 1251)"},
      {"codepage 1251", "CODEPAGE 1251\nCREATE DATASET\n", ""},
      {"dataset twice", "CREATE DATASET\nCREATE DATASET\n", "набор уже был определен ранее в данном файле"},
      {"no current dataset", "USE CURRENT DATASET\n", "нет текущего открытого набора данных"},
      {"R1", "CREATE PARAMETER X ALIAS=X\n", "команда CREATE PARAMETER недопустима, пока не определен набор данных"},
      {"R2 sample", "CREATE DATASET\nADD SAMPLE\n", "команда ADD SAMPLE недопустима, пока не определен блок выборок"},
      {"R2 point first", "ADD POINT\n", "команда ADD POINT недопустима, пока не определен блок выборок"},
      {"R4", "CREATE DATASET\nCREATE BLOCK B\n",
       "команда CREATE BLOCK недопустима, пока не определены параметры (команды CREATE PARAMETER / USE PARAMETER)"},
      {"R5 parameter", "CREATE DATASET\nUSE PARAMETER X ALIAS=X\n",
       "команду USE PARAMETER недопустимо использовать с вновь создаваемым набором данных"},
      {"R5 block", newPar + "USE BLOCK B\n",
       "команду USE BLOCK недопустимо использовать с вновь создаваемым набором данных"},
      {"R6 dataset", "CREATE DATASET FOO=1\n", "неизвестный параметр команды (FOO)"},
      {"R6 sample", var + "ADD SAMPLE WHAT=1\n", "неизвестный параметр команды (WHAT)"},
      {"missing name", "CREATE DATASET\nCREATE PARAMETER\n", "не указано название в команде CREATE PARAMETER"},
      {"blank name", "CREATE DATASET\nCREATE PARAMETER \"  \" ALIAS=A\n", "не указано название в команде CREATE PARAMETER"},
      {"no alias", "CREATE DATASET\nCREATE PARAMETER X\n", "не указан псевдоним параметра процесса"},
      {"decimals 6", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X DECIMALS=6\n", "неверное кол-во десятичных знаков (DECIMALS6)"},
      {"datatype", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X DATATYPE=real\n", "неверно указан тип данных (REAL)"},
      {"type", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X TYPE=lots\n", "неверный тип измерений (TYPELOTS)"},
      {"mul", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X MUL=0.02\n", "неверно указан множитель (MUL0.02)"},
      {"number", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X LSL=abc\n", "неверно указано дробное значение (LSLABC)"},
      {"boolean", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X NOSKIP=maybe\n", "неверное значение (NOSKIPMAYBE)"},
      {"lsl >= usl", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X LSL=2 USL=1\n",
       "Верхняя граница допуска должна быть больше нижней"},
      {"lrl >= url", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X LRL=2 URL=2\n",
       "Верхняя граница регулирования должна быть больше нижней"},
      {"min >= max", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X MINVAL=5 MAXVAL=1\n",
       "Максимально возможное значение должно быть больше минимально возможного"},
      {"alternative ignores limits", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X DATATYPE=Attr LSL=2 USL=1\n", ""},
      {"two names", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X\nCREATE PARAMETER x ALIAS=Y\n",
       "невозможно создать параметр с названием \"X\", т.к. его создание уже ранее запрошено в импортируемом файле"},
      {"short name its own name", "CREATE DATASET\nCREATE PARAMETER \"X\" SHORTNAME=\"x\" ALIAS=X\n",
       "невозможно создать параметр с названием \"x\", т.к. его создание уже ранее запрошено в импортируемом файле"},
      {"samplesize 0", newPar + "CREATE BLOCK B SAMPLESIZE=0\n", "неверный объем выборки (SAMPLESIZE0)"},
      {"samplesize 250 var", newPar + "CREATE BLOCK B SAMPLESIZE=250\n", "неверный объем выборки (SAMPLESIZE250)"},
      {"samplesize 250 attr", newPar + "CREATE BLOCK B DATATYPE=Attr SAMPLESIZE=250\n", ""},
      {"samplesize 250 then var", newPar + "CREATE BLOCK B DATATYPE=Attr SAMPLESIZE=250 DATATYPE=Var\n",
       "неверный объем выборки (SAMPLESIZE250)"},
      {"bad date", var + "ADD SAMPLE DATE=31.04.2024\n", "дата указана неверно (DATE31.04.2024)"},
      {"bad time", var + "ADD SAMPLE DATE=1.4.2024 TIME=24:00\n", "время указано неверно (TIME24:00)"},
      {"time without date", var + "ADD SAMPLE TIME=10:00\n", "указано время, но не указана дата выборки"},
      {"date alone", var + "ADD SAMPLE DATE=1.4.2024\n", ""},
      {"size in var", var + "ADD SAMPLE SIZE=5\n", "параметр SIZE может присутствовать только в выборках альтернативного блока"},
      {"attr without size", attr + "ADD SAMPLE\n", "не указан объем выборки альтернативных данных"},
      {"size 0", attr + "ADD SAMPLE SIZE=0\n", "неверный объем выборки (SIZE0)"},
      {"point without sample", newPar + "CREATE BLOCK B\nADD POINT X=1\n",
       "команда ADD POINT недопустима, пока не определена выборка"},
      {"unknown alias", var + "ADD POINT Q=1\n", "не найден параметр с псевдонимом \"Q\""},
      {"quoted small alias", "CREATE DATASET\nCREATE PARAMETER X ALIAS=\"x\"\nCREATE BLOCK B\nADD SAMPLE\nADD POINT x=1\n",
       "не найден параметр с псевдонимом \"X\""},
      {"kind mismatch", attr + "ADD POINT D=1\n", "тип параметра \"Диаметр\" не совпадает с типом блока \"Б2\""},
      {"not a number", var + "ADD POINT X=1,2,3\n", "неверно указано числовое значение (X1,2,3)"},
      // Longer than 30 characters: not a number (cut, it would read 1000 times too small).
      {"33 digits", var + "ADD POINT X=100000000000000000000000000000000\n",
       "неверно указано числовое значение (X100000000000000000000000000000000)"},
      {"33 digits limit", "CREATE DATASET\nCREATE PARAMETER X ALIAS=X USL=100000000000000000000000000000000\n",
       "неверно указано дробное значение (USL100000000000000000000000000000000)"},
      {"two points attr", attr + "ADD POINT B=1\nADD POINT B=2\n",
       "выборка в блоке альтернативных данных должна иметь только один замер"},
      {"bare point then sample", var + "ADD POINT\nADD SAMPLE\n",
       "команда ADD SAMPLE недопустима, т.к. предыдущая команда ADD POINT не содержит значений каких-либо параметров"},
      {"bare point then end", var + "ADD POINT\nEND\n",
       "команда END недопустима, т.к. предыдущая команда ADD POINT не содержит значений каких-либо параметров"},
      {"bare point last", var + "ADD POINT\n", ""},
      {"attr 0", attr + "ADD POINT B=0\n", ""},
      {"attr 1.5", attr + "ADD POINT B=1.5\n", "значение альтернативного параметра должно быть натуральным числом (B1.5)"},
      {"attr -1", attr + "ADD POINT B=-1\n", "значение альтернативного параметра должно быть натуральным числом (B-1)"},
      {"units above size", attr + "ADD POINT B=60\n", "значение параметра \"Брак\" (60) превышает объем выборки (50)"},
      {"nonconformities above size",
       "CREATE DATASET\nCREATE PARAMETER N ALIAS=N DATATYPE=Attr TYPE=nonconf\nCREATE BLOCK A DATATYPE=Attr\n"
       "ADD SAMPLE SIZE=50\nADD POINT N=60\n",
       ""},
      {"commands after END are not read", var + "END\nFROB\n", ""},
      {"too many values", var + "ADD POINT" + [] {
         // Builds 21 pairs " X=1" for a single ADD POINT, a count the check refuses as too many
         // values.
         std::string s;
         for (int i = 0; i < 21; ++i) s += " X=1";
         return s;
       }() + "\n",
       "слишком много значений в команде"},
  };
  // A fresh FakePlatform, shell and plan for each row keep one case's log and plan out of the
  // next.
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakePlatform fake;
    TestShell shell;
    ImportPlan plan;
    const bool passed = Check(plan, WithHead(c.body), shell);
    EXPECT_EQ(passed, std::string(c.message).empty());
    EXPECT_EQ(plan.error, c.message);
  }
}

// One failure shows in four places: the log line with its line number and raw text, the message
// area, the HTML listing (where the line carries the error anchor and class), and the last summary
// line.
TEST(MefImportCheck, VersionFourShowsItsLineEverywhere) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  EXPECT_FALSE(Check(plan, "MORVALEN EXCHANGE FORMAT\nVERSION 4\nCREATE DATASET\n", shell));
  EXPECT_EQ(fake.log.lines.back(),
            "*Error in line 2: неподдерживаемая версия формата файла (4 вместо 3) [VERSION 4]");
  EXPECT_EQ(plan.messageArea, "Ошибка в строке 2 - неподдерживаемая версия формата файла (4 вместо 3):\r\n\r\nVERSION 4");
  EXPECT_TRUE(plan.messageIsError);
  const std::string html = plan.listing.Text();
  EXPECT_NE(html.find("<a name=\"error\"></a>002</td><td class=\"error\">VERSION 4</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("class=\"err_cmd\">VERSION 4<"), std::string::npos);
  EXPECT_EQ(plan.summary.back(), "В файле для импорта есть ошибки. Проверьте вкладку \"Исходный файл\"");
}

// The format line and VERSION must come before any other command; a "*" continuation line that
// comes before any command gets its own message.
TEST(MefImportCheck, FormatMustComeFirst) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"CREATE DATASET\nVERSION 3\n",
       "формат файла не идентифицирован (требуются команды MORVALEN EXCHANGE FORMAT и VERSION)"},
      {"MORVALEN EXCHANGE FORMAT\nUSE CURRENT DATASET\n",
       "формат файла не идентифицирован (требуются команды MORVALEN EXCHANGE FORMAT и VERSION)"},
      {"* NOTE=1\nMORVALEN EXCHANGE FORMAT\n",
       "Обнаружен символ продолжения команды, но сама команда предварительно не определена"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::FakePlatform fake;
    TestShell shell;
    ImportPlan plan;
    EXPECT_FALSE(Check(plan, c.text, shell));
    EXPECT_EQ(plan.error, c.message);
  }
}

// A file that never says where its data go fails, and so does an empty one.
TEST(MefImportCheck, AFileWithoutDatasetFails) {
  // A head only, an empty text and a head followed by END all give the same message, and its log
  // copy starts with "*".
  for (const std::string& text : {std::string(kHead), std::string(), WithHead("END\n")}) {
    test::FakePlatform fake;
    TestShell shell;
    ImportPlan plan;
    EXPECT_FALSE(Check(plan, text, shell));
    EXPECT_EQ(plan.error,
              "в файле не определен набор данных (требуется команда CREATE DATASET или USE CURRENT DATASET)");
    EXPECT_EQ(fake.log.lines.back(),
              "*в файле не определен набор данных (требуется команда CREATE DATASET или USE CURRENT DATASET)");
  }
}

// Uses the sample dataset as current, with "Длина", "Диаметр" and the block "Смена 1". Parameter 1
// gets the short name "D", so the new "d" in the first row clashes, because short names are
// compared like names, without regard to case.
TEST(MefImportCheck, CurrentDatasetRules) {
  const RuleCase cases[] = {
      {"name clash with a short name", "USE CURRENT DATASET\nCREATE PARAMETER \"d\" ALIAS=X\n",
       "невозможно создать параметр с названием \"d\", т.к. такой параметр уже существует в наборе данных"},
      {"unknown parameter", "USE CURRENT DATASET\nUSE PARAMETER Q ALIAS=Q\n", "параметр с именем \"Q\" не существует в наборе"},
      {"parameter twice", "USE CURRENT DATASET\nUSE PARAMETER \"Длина\" ALIAS=L\nUSE PARAMETER \"длина\" ALIAS=M\n",
       "использование параметра с именем \"длина\" уже ранее запрошено в импортируемом файле"},
      {"unknown block", "USE CURRENT DATASET\nUSE PARAMETER \"Длина\" ALIAS=L\nUSE BLOCK Q\n",
       "блок с именем \"Q\" не существует в наборе"},
      {"block twice", "USE CURRENT DATASET\nUSE PARAMETER \"Длина\" ALIAS=L\nUSE BLOCK \"Смена 1\"\nUSE BLOCK \"смена 1\"\n",
       "использование блока с именем \"смена 1\" уже ранее запрошено в импортируемом файле"},
      {"clear not boolean", "USE CURRENT DATASET\nUSE PARAMETER \"Длина\" ALIAS=L\nUSE BLOCK \"Смена 1\" CLEAR=perhaps\n",
       "неверно указано логическое значение (CLEARPERHAPS)"},
      {"use parameter without alias", "USE CURRENT DATASET\nUSE PARAMETER \"Длина\"\n", "не указан псевдоним параметра процесса"},
      {"use block and add", "USE CURRENT DATASET\nUSE PARAMETER \"Длина\" ALIAS=L\nUSE BLOCK \"Смена 1\"\nADD SAMPLE\nADD POINT L=3\n", ""},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakePlatform fake;
    auto ds = test::SampleDataset();
    ds->Parameter(1)->shortName = "D";
    TestShell shell;
    shell.current = ds.get();
    ImportPlan plan;
    EXPECT_EQ(Check(plan, WithHead(c.body), shell), std::string(c.message).empty());
    EXPECT_EQ(plan.error, c.message);
  }
}

TEST(MefImportCheck, CurrentDatasetOfAnotherKindOrFull) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  TestShell shell;
  shell.current = ds.get();
  // A current dataset that is not SPC is refused even when the file does nothing but name it.
  shell.spc = false;
  ImportPlan plan;
  EXPECT_FALSE(Check(plan, WithHead("USE CURRENT DATASET\n"), shell));
  EXPECT_EQ(plan.error, "текущий открытый набор не является набором данных SPC");

  // With 20 parameters a new one is refused while an existing one can still be used.
  shell.spc = true;
  // Adds parameters named P<count> until there are 20, so the last one added is P19 whatever the
  // sample dataset starts with; each SetParameter call must return nonzero.
  while (ds->ParameterCount() < 20) {
    TSPCParameter p;
    p.name = "P" + std::to_string(ds->ParameterCount());
    ASSERT_NE(ds->SetParameter(0, 0, p), 0);
  }
  // A 21st parameter would go over the limit of 20, so CREATE PARAMETER is refused, while USE
  // PARAMETER of an existing one still passes.
  EXPECT_FALSE(Check(plan, WithHead("USE CURRENT DATASET\nCREATE PARAMETER N ALIAS=N\n"), shell));
  EXPECT_EQ(plan.error, "невозможно создать параметр, т.к. их количество в наборе данных превысит максимально допустимое (20)");
  EXPECT_TRUE(Check(plan, WithHead("USE CURRENT DATASET\nUSE PARAMETER P19 ALIAS=N\n"), shell)) << plan.error;
}

TEST(MefImportCheck, SaveAsAndPatternNames) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  // SAVEAS is resolved in the import file's folder, the target takes the SAVEAS base name with
  // .mvl, PATTERN goes through ExpandPath, and PATTERNOPT is read regardless of case or quotes.
  ASSERT_TRUE(Check(plan, WithHead("CREATE DATASET SAVEAS=\"out.dat\" PATTERN='$Data\\t\\base.mvl' PATTERNOPT=NoBlocks\n"),
                    shell));
  EXPECT_EQ(plan.saveAs, "/data/in/out.dat");
  EXPECT_EQ(plan.targetFileName, "/data/in/out.mvl");
  EXPECT_EQ(plan.templateName, "/expanded/t/base.mvl");
  EXPECT_TRUE(plan.templateNoBlocks);
  EXPECT_FALSE(plan.templateNoData);
  ASSERT_TRUE(Check(plan, WithHead("CREATE DATASET PATTERNOPT=\"nodata\"\n"), shell));
  EXPECT_TRUE(plan.templateNoData && plan.templateNoBlocks);
  // Without SAVEAS the target comes from the import name, with x.mef giving x.mvl.
  EXPECT_EQ(plan.targetFileName, "/data/in/x.mvl");
}

TEST(MefImportCheck, SummaryAndMessageArea) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  // Б2's one sample of size 50 gets B=3, then Б3 gets 12 samples of one point each: 3 blocks, 13
  // samples and 13 points, with Б1 left empty.
  std::string body = std::string(kNewTwoKinds) + "ADD POINT B=3\nCREATE BLOCK \"Б3\"\n";
  for (int i = 0; i < 12; ++i) body += "ADD SAMPLE\nADD POINT D=1\n";
  ASSERT_TRUE(Check(plan, WithHead(body), shell)) << plan.error;
  EXPECT_EQ(plan.messageArea,
            "Все готово к импорту в новый набор данных /data/in/x.mvl\r\n\r\nК-во блоков - 3, выборок - 13, замеров - 13");
  // Names are padded to 20 characters, counted as characters rather than UTF-8 bytes: "Диаметр"
  // takes 7 plus 13 spaces and "Б1" takes 2 plus 18. Quantitative and alternative data get
  // separate sections, and sample counts take the Russian plural, 12 выборок but 1 выборка.
  const std::vector<std::string> expected = {
      "Данные будут помещены в новый набор данных /data/in/x.mvl",
      "",
      "Процесc:       Линия",
      "",
      "------------ количественные данные",
      "Новых параметров: 1",
      "   1. Диаметр" + std::string(13, ' ') + "  мм",
      "",
      "Новых блоков: 2",
      "   1. Б1" + std::string(18, ' ') + "  0 выборок",
      "   2. Б3" + std::string(18, ' ') + "  12 выборок",
      "",
      "------------ альтернативные данные",
      "Новых параметров: 1",
      "   1. Брак" + std::string(16, ' ') + "  (число несоответствующих изделий)",
      "",
      "Новых блоков: 1",
      "   1. Б2" + std::string(18, ' ') + "  1 выборка",
  };
  EXPECT_EQ(plan.summary, expected);
}

TEST(MefImportCheck, SummaryOfUsedBlocksWithClear) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  ds->fileName = "/data/cur.mvl";
  TestShell shell;
  shell.current = ds.get();
  ImportPlan plan;
  // With CLEAR=Y the used block's summary line adds that its existing samples will be deleted.
  std::string body = "USE CURRENT DATASET\nUSE PARAMETER \"Диаметр\" ALIAS=D\nUSE BLOCK \"Смена 1\" CLEAR=Y\n";
  for (int i = 0; i < 12; ++i) body += "ADD SAMPLE\nADD POINT D=1\n";
  ASSERT_TRUE(Check(plan, WithHead(body), shell)) << plan.error;
  EXPECT_EQ(plan.summary.front(), "Данные будут помещены в текущий набор данных /data/cur.mvl");
  EXPECT_NE(std::find(plan.summary.begin(), plan.summary.end(),
                      "   1. Смена 1" + std::string(13, ' ') + "  12 выборок (с удалением имеющихся выборок)"),
            plan.summary.end());
  EXPECT_NE(std::find(plan.summary.begin(), plan.summary.end(), "отсутствуют"), plan.summary.end());
}

// Files are not limited in lines or commands: the export of any dataset reads back.
TEST(MefImportCheck, LongFilesPassAndTheListingKeepsTheFailingLines) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  std::string body = "CREATE DATASET\nCREATE PARAMETER X ALIAS=X\nCREATE BLOCK B\n";
  for (int s = 0; s < 400; ++s) {
    body += "ADD SAMPLE\n";
    for (int p = 0; p < 5; ++p) body += "ADD POINT X=" + std::to_string(p) + "\n";
  }
  ASSERT_TRUE(Check(plan, WithHead(body), shell)) << plan.error;
  // 3 body lines before the samples plus 400 × (1 sample + 5 points) make 2403 lines, and the two
  // format lines bring that to 2405; the points number 400 × 5 = 2000.
  EXPECT_EQ(plan.lines.size(), 2405u);
  EXPECT_EQ(plan.points, 2000);
  EXPECT_EQ(plan.listingCaption, "Исходный файл (2405 строк):");

  body += "ADD POINT Y=1\n";  // line 2406
  for (int i = 0; i < 30; ++i) body += "; tail\n";
  ASSERT_FALSE(Check(plan, WithHead(body), shell));
  const std::string html = plan.listing.Text();
  EXPECT_NE(html.find(">1000</td>"), std::string::npos);
  EXPECT_EQ(html.find(">1001</td>"), std::string::npos);
  EXPECT_EQ(html.find(">2395</td>"), std::string::npos);
  EXPECT_NE(html.find(">2396</td>"), std::string::npos);
  EXPECT_NE(html.find("<a name=\"error\"></a>2406</td><td class=\"error\">"), std::string::npos);
  EXPECT_NE(html.find(">2416</td>"), std::string::npos);
  EXPECT_EQ(html.find(">2417</td>"), std::string::npos);
  EXPECT_NE(html.find(">…</td>"), std::string::npos);
}

TEST(MefImportCheck, FilesOverOneGibibyteAreRefusedUnread) {
  test::FakePlatform fake;
  const fs::path path = fs::temp_directory_path() / "mefimport_huge.mef";
  {
    std::ofstream f(path, std::ios::binary);
  }
  // 2^30 + 1 = 1073741825 bytes, one byte over the limit of 1073741824.
  fs::resize_file(path, (std::uint64_t{1} << 30) + 1);  // sparse: costs no disk
  TestShell shell;
  ImportPlan plan;
  ImportOptions options;
  options.fileName = path.string();
  // CheckImport reads the file named in the options; as the test name says, a file over the limit
  // is refused without its content being read.
  EXPECT_FALSE(CheckImport(plan, options, shell));
  const std::string message = "Размер файла (1073741825) превышает максимально допустимый (1073741824)";
  EXPECT_EQ(plan.error, message);
  EXPECT_EQ(fake.log.lines.back(), "*" + message);
  fs::remove(path);
}

TEST(MefImportCheck, AMissingFileGivesTheReadFailure) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  ImportOptions options;
  options.fileName = "/nonexistent/x.mef";
  EXPECT_FALSE(CheckImport(plan, options, shell));
  EXPECT_EQ(plan.error.rfind("Сбой при чтении файла /nonexistent/x.mef (ошибка #", 0), 0u) << plan.error;
  // The first log line gives the name and a size of 0 bt for the missing file, followed by more
  // text.
  EXPECT_EQ(fake.log.lines.front().rfind("Start import /nonexistent/x.mef (0 bt, ", 0), 0u);
}

// --- the execution ---

// The exchange-file fixture without its empty point.
void FillRoundTripFixture(TDatasetSPC& ds) {
  test::FillExchangeFixture(ds);
  // A value of more digits than the parameter's decimals, in place of the empty point.
  ASSERT_TRUE(ds.SetValue(1, 2, 1, 1, 10.0134));
}

// Writes the fixture with BuildMefText, checks and executes the result as /data/in/Линия.mef, then
// compares each parameter, block, sample and value with the source.
TEST(MefImportExecute, RoundTripIntoANewDataset) {
  test::FakePlatform fake;
  // The frozen clock appears in the creation note as 01.04.2024 09:30:00, while plan.fileTime, set
  // after the check, appears in the note as 30.03.2024 08:15.
  fake.clock.Freeze(test::At(2024, 4, 1, 9, 30));
  TDatasetSPC source;
  FillRoundTripFixture(source);
  MefExportResult written;
  const std::string bytes = BuildMefText(source, {}, written);
  TestShell shell;
  ImportPlan plan;
  ASSERT_TRUE(CheckImportBytes(plan, bytes, "/data/in/Линия.mef", shell)) << plan.error;
  plan.fileTime = test::At(2024, 3, 30, 8, 15);
  ASSERT_TRUE(ExecuteImport(plan, shell));
  ASSERT_NE(plan.built, nullptr);
  const TDatasetSPC& ds = *plan.built;
  EXPECT_EQ(plan.dataset, &ds);
  EXPECT_EQ(ds.fileName, "/data/in/Линия.mvl");
  EXPECT_EQ(ds.processName, "Линия 1");
  EXPECT_EQ(ds.creationNote, "01.04.2024 09:30:00 Импорт данных из MEF");
  EXPECT_EQ(ds.note, "[Данные импортированы из файла /data/in/Линия.mef, 30.03.2024 08:15]");
  ASSERT_EQ(ds.ParameterCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    const TSPCParameter& a = *source.Parameter(i);
    const TSPCParameter& b = *ds.Parameter(i);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.unit, a.unit);
    EXPECT_EQ(b.decimals, a.decimals);
    EXPECT_EQ(b.Flags(), a.Flags());
    EXPECT_EQ(b.Lsl(), a.Lsl());
    EXPECT_EQ(b.Usl(), a.Usl());
    EXPECT_EQ(b.position, a.position);
    // Imported parameters get new ids, so only their content is compared.
    EXPECT_NE(b.id, a.id);
  }
  ASSERT_EQ(ds.BlockCount(), 2);
  for (int b = 1; b <= 2; ++b) {
    const TSPCBlock& x = *source.Block(b);
    const TSPCBlock& y = *ds.Block(b);
    EXPECT_EQ(y.name, x.name);
    EXPECT_EQ(y.kind, x.kind);
    // Only the low two block flag bits, and below that the low three sample flag bits, are
    // expected to survive the trip.
    EXPECT_EQ(y.flags & 3, x.flags & 3);
    EXPECT_NE(y.id, 0);
    ASSERT_EQ(y.SampleCount(), x.SampleCount());
    for (int s = 1; s <= x.SampleCount(); ++s) {
      const TSPCSample& sx = *x.Sample(s);
      const TSPCSample& sy = *y.Sample(s);
      EXPECT_EQ(sy.flags & 7, sx.flags & 7);
      EXPECT_EQ(sy.Date(), sx.Date());
      std::string note = sx.Note();
      // Double quotes in a sample note come back as single quotes, so the expected note is changed
      // the same way.
      std::replace(note.begin(), note.end(), '"', '\'');
      EXPECT_EQ(sy.Note(), note);
      EXPECT_EQ(sy.sampleSize, sx.sampleSize);
      ASSERT_EQ(sy.PointCount(), sx.PointCount());
      for (int p = 1; p <= sx.PointCount(); ++p) {
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(ds.GetValue(b, s, p, k), source.GetValue(b, s, p, k));
      }
    }
  }
  // The statistics are there as after loading.
  EXPECT_EQ(ds.Block(1)->stats.totalPoints, 3);
  // The second argument says whether the source was deleted: false leaves ", file deleted" off
  // this log line, and true adds "и удален" to the text below.
  EXPECT_EQ(ImportDoneLogLine(plan, false), "Import OK: 1+1 new parameters, 1+1 new blocks, 0+0 existing blocks");
  EXPECT_EQ(ImportDoneText(plan, true), "Файл  /data/in/Линия.mef  успешно импортирован в НД \"Линия.mvl\" и удален");
}

TEST(MefImportExecute, SampleDatesFollowTheFile) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  ASSERT_TRUE(Check(plan,
                    WithHead("CREATE DATASET\nCREATE PARAMETER X ALIAS=X\nCREATE BLOCK B SAMPLEDATE=datetime\n"
                             "ADD SAMPLE DATE=5.3.2024 TIME=7.30\nADD POINT X=1\n"
                             "ADD SAMPLE DATE=6.3.2024\nADD POINT X=2\nADD SAMPLE\nADD POINT X=3\n"),
                    shell));
  ASSERT_TRUE(ExecuteImport(plan, shell));
  const TSPCBlock& block = *plan.built->Block(1);
  // One sample without a time, one without a date: the block keeps neither flag.
  EXPECT_EQ(block.flags & 3, 0);
  // Date and time give bits 3, a date alone gives 1, and nothing gives 0; TIME=7.30 is read with a
  // dot as 07:30.
  EXPECT_EQ(block.Sample(1)->flags & 3, 3);
  EXPECT_EQ(block.Sample(1)->DateTime(), test::At(2024, 3, 5, 7, 30));
  EXPECT_EQ(block.Sample(2)->flags & 3, 1);
  EXPECT_EQ(block.Sample(2)->Date(), test::At(2024, 3, 6));
  EXPECT_EQ(block.Sample(3)->flags & 3, 0);
}

// A sample may have no points (the export writes an empty sample so): the file passes, and its
// execution makes the sample empty instead of failing on it.
TEST(MefImportExecute, SamplesWithoutPointsAreImported) {
  test::FakePlatform fake;
  TestShell shell;
  const struct {
    const char* body;
    std::vector<int> points;  // of the block's samples
  } kCases[] = {
      {"ADD SAMPLE\n", {0}},
      {"ADD SAMPLE NOTE=\"a\"\nADD SAMPLE\nADD POINT X=1\nADD POINT X=2\n", {0, 2}},
      {"ADD SAMPLE\nADD POINT X=1\nADD SAMPLE\nADD SAMPLE\nADD POINT X=3\n", {1, 0, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    ImportPlan plan;
    // Each case's samples follow one new block B; a sample with no ADD POINT before the next ADD
    // SAMPLE or the end of the file ends up with no points.
    ASSERT_TRUE(Check(plan, WithHead(std::string("CREATE DATASET\nCREATE PARAMETER X ALIAS=X\nCREATE BLOCK B\n") + c.body),
                      shell));
    ASSERT_TRUE(ExecuteImport(plan, shell)) << plan.executionError;
    const TSPCBlock& block = *plan.built->Block(1);
    ASSERT_EQ(block.SampleCount(), static_cast<int>(c.points.size()));
    for (std::size_t s = 0; s < c.points.size(); ++s) {
      EXPECT_EQ(block.Sample(static_cast<int>(s) + 1)->PointCount(), c.points[s]);
    }
  }
}

// A template's parameters are not seen by the check; the execution refuses a name they have.
TEST(MefImportExecute, TemplateNamesAreCheckedBeforeCreating) {
  test::FakePlatform fake;
  const fs::path folder = fs::temp_directory_path() / "mefimport_template";
  fs::create_directories(folder);
  const std::string templateFile = (folder / "t.mvl").string();
  // The template written here has a "Длина", which clashes with the new "длина" because names are
  // compared without regard to case.
  ASSERT_TRUE(test::WriteSampleDataset(templateFile));
  TestShell shell;
  ImportPlan plan;
  ASSERT_TRUE(CheckImportBytes(plan,
                               std::string(kBom) + WithHead("CREATE DATASET PATTERN=\"t.mvl\" PATTERNOPT=noblocks\n"
                                                            "CREATE PARAMETER \"длина\" ALIAS=L\n"),
                               (folder / "in.mef").string(), shell))
      << plan.error;
  EXPECT_FALSE(ExecuteImport(plan, shell));
  EXPECT_EQ(plan.executionError,
            "невозможно создать параметр с названием \"длина\", т.к. такой параметр уже существует в наборе данных");
  EXPECT_EQ(plan.built, nullptr);
  EXPECT_EQ(plan.dataset, nullptr);

  // Without the clash the template's parameters stay, its blocks go.
  ASSERT_TRUE(CheckImportBytes(plan,
                               std::string(kBom) + WithHead("CREATE DATASET PATTERN=\"t.mvl\" PATTERNOPT=noblocks "
                                                            "PROCESS=\"Новый\"\nCREATE PARAMETER \"Ширина\" ALIAS=W\n"),
                               (folder / "in.mef").string(), shell));
  ASSERT_TRUE(ExecuteImport(plan, shell));
  // The template's three parameters plus the new "Ширина" make 4; NoBlocks drops the template's
  // blocks, and PROCESS replaces its process name.
  EXPECT_EQ(plan.built->ParameterCount(), 4);
  EXPECT_EQ(plan.built->BlockCount(), 0);
  EXPECT_EQ(plan.built->processName, "Новый");
  EXPECT_TRUE(plan.built->isNew);
  fs::remove_all(folder);
}

TEST(MefImportExecute, MissingTemplateAndNoFreeSlot) {
  test::FakePlatform fake;
  TestShell shell;
  ImportPlan plan;
  // The check accepts a template that does not exist; only the execution finds it missing.
  ASSERT_TRUE(Check(plan, WithHead("CREATE DATASET PATTERN=\"/nonexistent/t.mvl\"\n"), shell));
  EXPECT_FALSE(ExecuteImport(plan, shell));
  EXPECT_EQ(plan.executionError,
            "Запрошено создание нового набора данных по шаблону из файла /nonexistent/t.mvl, однако этот файл не найден");

  // With no free slot for a new dataset the execution fails and builds nothing.
  shell.freeSlot = false;
  ASSERT_TRUE(Check(plan, WithHead("CREATE DATASET\n"), shell));
  EXPECT_FALSE(ExecuteImport(plan, shell));
  EXPECT_EQ(plan.built, nullptr);
}

TEST(MefImportExecute, TargetFileQuestions) {
  test::FakePlatform fake;
  const fs::path folder = fs::temp_directory_path() / "mefimport_target";
  fs::create_directories(folder);
  const std::string target = (folder / "x.mvl").string();
  { std::ofstream(target) << "old"; }
  TestShell shell;
  shell.openFile = target;
  ImportPlan plan;
  const std::string text = std::string(kBom) + WithHead("CREATE DATASET\n");
  const std::string in = (folder / "x.mef").string();
  // An open dataset has the file: "Нет" ends, "Да" imports under no name and without saving.
  ASSERT_TRUE(CheckImportBytes(plan, text, in, shell));
  // No answer is queued, so the question gets a no and the execution ends.
  EXPECT_FALSE(ExecuteImport(plan, shell, true));
  EXPECT_EQ(fake.messages.shown.back().text.rfind("Уже открыт набор данных с именем файла " + target, 0), 0u);
  fake.messages.answers = {true};
  ASSERT_TRUE(ExecuteImport(plan, shell, true));
  // Answering yes imports under no file name and turns saving at once off.
  EXPECT_TRUE(plan.built->fileName.empty());
  EXPECT_FALSE(plan.saveAtOnce);
  // Saving at once over an existing file asks; "Да" lets the save replace it.
  shell.openFile.clear();
  fake.messages.answers = {true};
  ASSERT_TRUE(ExecuteImport(plan, shell, true));
  EXPECT_EQ(fake.messages.shown.back().text.rfind("Запрошено автоматическое сохранение создаваемого набора данных в файл " +
                                                      target + ", однако такой файл уже существует.",
                                                  0),
            0u);
  EXPECT_TRUE(plan.built->replaceAllowed);
  EXPECT_EQ(plan.built->fileName, target);
  fs::remove_all(folder);
}

// --- all or nothing on the current dataset ---

class CurrentImport : public ::testing::Test {
 protected:
  // Each test starts from the sample dataset as current under /data/cur.mvl and keeps its encoded
  // bytes, so any change an import makes shows up.
  void SetUp() override {
    ds = test::SampleDataset();
    ds->fileName = "/data/cur.mvl";
    shell.current = ds.get();
    before = Bytes();
  }
  // Encodes with fixed times, so two encodings differ only when the dataset's content differs.
  std::string Bytes() const { return EncodeSpcFile(*ds, ds->fileName, test::At(2024, 1, 1), test::At(2024, 1, 1)); }

  test::FakePlatform fake;
  std::unique_ptr<TDatasetSPC> ds;
  TestShell shell;
  ImportPlan plan;
  std::string before;
};

// Uses Диаметр as D, creates Ширина as W, clears Смена 1 and gives it one sample of two points,
// then creates Смена 3 with two samples of one W point each.
constexpr std::string_view kIntoCurrent =
    "USE CURRENT DATASET\n"
    "USE PARAMETER \"Диаметр\" ALIAS=D\n"
    "CREATE PARAMETER \"Ширина\" ALIAS=W UNIT=\"мм\"\n"
    "USE BLOCK \"Смена 1\" CLEAR=Y\n"
    "ADD SAMPLE DATE=1.4.2024\nADD POINT D=10 W=4\nADD POINT D=10.1\n"
    "CREATE BLOCK \"Смена 3\"\n"
    "ADD SAMPLE\nADD POINT W=5\nADD SAMPLE\nADD POINT W=6\n";

TEST_F(CurrentImport, SucceedsAndSplicesEverything) {
  ds->note = "Старое";
  ASSERT_TRUE(Check(plan, WithHead(kIntoCurrent), shell)) << plan.error;
  ASSERT_TRUE(ExecuteImport(plan, shell));
  EXPECT_EQ(plan.dataset, ds.get());
  EXPECT_EQ(plan.built, nullptr);
  ASSERT_EQ(ds->ParameterCount(), 4);
  EXPECT_EQ(ds->Parameter(4)->name, "Ширина");
  EXPECT_EQ(ds->Parameter(4)->position, 3);  // the third quantitative parameter
  ASSERT_EQ(ds->BlockCount(), 3);
  EXPECT_EQ(ds->Block(1)->SampleCount(), 1);  // cleared, then one
  // GetValue takes block, sample, point and parameter numbers: the first point's W=4 is parameter
  // 4 and D=10.1 is parameter 1, and the second point had no W, so that value is empty.
  EXPECT_EQ(ds->GetValue(1, 1, 1, 4), 4.0);
  EXPECT_EQ(ds->GetValue(1, 1, 2, 1), 10.1);
  EXPECT_FALSE(ds->GetValue(1, 1, 2, 4).has_value());
  EXPECT_EQ(ds->Block(3)->name, "Смена 3");
  EXPECT_EQ(ds->Block(3)->SampleCount(), 2);
  EXPECT_GT(ds->Block(3)->id, 0);
  EXPECT_EQ(ds->GetValue(3, 2, 1, 4), 6.0);
  // A note already present is kept, and the import line follows it after an empty line.
  EXPECT_EQ(ds->note.rfind("Старое\r\n\r\n[Данные импортированы из файла /data/in/x.mef, ", 0), 0u) << ds->note;
  // Gives 1+0 new parameters for Ширина, 1+0 new blocks for Смена 3 and 1+0 existing blocks for
  // Смена 1, and true adds ", file deleted".
  EXPECT_EQ(ImportDoneLogLine(plan, true), "Import OK: 1+0 new parameters, 1+0 new blocks, 1+0 existing blocks, file deleted");
}

TEST_F(CurrentImport, AFailureDuringExecutionChangesNothing) {
  ASSERT_TRUE(Check(plan, WithHead(kIntoCurrent), shell)) << plan.error;
  // The second block's second sample is refused: the first block was cleared and refilled aside.
  const auto fault = [](int block, int sample) { return !(block == 1 && sample == 1); };
  EXPECT_FALSE(ExecuteImport(plan, shell, false, fault));
  EXPECT_EQ(plan.executionError, "сбой при создании выборки #2 в блоке \"Смена 3\"");
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(plan.dataset, nullptr);
}

TEST_F(CurrentImport, ADatasetEditedAfterTheCheckIsRefused) {
  ASSERT_TRUE(Check(plan, WithHead(kIntoCurrent), shell)) << plan.error;
  ASSERT_TRUE(ds->SetValue(1, 1, 1, 1, 10.02));
  // before is taken again after the edit, so the comparison shows only that the refused execution
  // changed nothing.
  before = Bytes();
  EXPECT_FALSE(ExecuteImport(plan, shell));
  EXPECT_EQ(plan.executionError, "Набор данных изменен после проверки файла. Проверьте файл еще раз");
  EXPECT_EQ(Bytes(), before);
}

TEST_F(CurrentImport, PasswordsGuardWhatThePlanChanges) {
  // A nonzero password hash; each case then turns on one guard: the parameters flag, the
  // block-list flag, or the protected bit on Смена 1.
  ds->passwordHash = 12345;
  const struct {
    const char* name;
    std::uint32_t access;
    std::uint16_t blockFlags;
    const char* error;
  } cases[] = {
      {"parameters", access_flag::kPasswordOnParameters, 0, "Доступ к параметрам набора данных невозможен без указания пароля"},
      {"block list", access_flag::kPasswordOnBlocks, 0, "Создание нового блока невозможно без указания пароля"},
      {"protected block", 0, block_flag::kProtected,
       "Доступ к блоку \"Смена 1\" невозможен без указания пароля (только в режиме редактирования блока)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ds->accessFlags = c.access;
    // Clears the protected bit and then sets the case's own bits, so that in each case only its
    // guard is active.
    ds->Block(1)->flags = static_cast<std::uint16_t>((ds->Block(1)->flags & ~block_flag::kProtected) | c.blockFlags);
    ds->blockEditingAllowed = false;  // the import changes the block whatever the window's switch says
    // Taken for each case, because Bytes() reflects the flags just set.
    const std::string start = Bytes();
    ASSERT_TRUE(Check(plan, WithHead(kIntoCurrent), shell)) << plan.error;
    EXPECT_FALSE(ExecuteImport(plan, shell));
    EXPECT_EQ(fake.messages.shown.back().text, c.error);
    EXPECT_EQ(Bytes(), start);
  }
  // Each of the three cases brings exactly one password prompt.
  EXPECT_EQ(fake.prompts.passwordPrompts.size(), 3u);
}

}  // namespace
}  // namespace mv
