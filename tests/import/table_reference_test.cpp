// Tables built into datasets whose saved bytes (or error texts) were recorded once: any change
// to the reader, the number rule or the builder that changes a dataset shows up here, in
// tables small and large, with quotes, decimal commas, Windows-1251 text and errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/cp1251.h"
#include "core/date_time.h"
#include "import/table_dataset.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// Hashes bytes with 64-bit FNV-1a: each byte is XORed into the state, which is then multiplied by
// the FNV prime, wrapping modulo 2^64. The recorded outcomes hold this hash in decimal, so
// changing the function would change every one of them.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    // The cast keeps bytes above 0x7F, as in Cyrillic text, at 128 to 255 instead of
    // sign-extending them where char is signed.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// The saved file of the dataset built from `csv` as "size:hash", or "error: <text>".
std::string Outcome(std::string_view csv, const TableDatasetOptions& options) {
  // The fake platform stays alive through both building and saving.
  test::FakePlatform fake;
  CsvTable table(csv);
  const TableDatasetResult built = BuildTableDataset(table, options);
  if (!built.Ok()) return "error: " + built.error;
  // One fixed time for both timestamps keeps the saved bytes the same from run to run.
  const TDateTime when = *EncodeDateTime({2024, 3, 8}, {17, 0, 0});
  const std::string bytes = EncodeSpcFile(*built.dataset, "table.mvl", when, when);
  // The result reads like "13868:1618745243860100766", the size and then the hash.
  return std::to_string(bytes.size()) + ":" + std::to_string(Fnv1a(bytes));
}

// A simple generator of values, the same on every machine.
struct Values {
  // Every table starts the sequence at 7, so each run and each machine sees the same values.
  std::uint32_t state = 7;
  std::uint32_t Next(std::uint32_t range) {
    // A linear congruential step; unsigned arithmetic wraps modulo 2^32 the same way everywhere.
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat with short periods in such a generator, before taking the
    // remainder; range must not be 0.
    return (state >> 8) % range;
  }
};

// Rows of samples of five points in blocks of 1000 samples, two parameters, with decimal commas or points.
std::string SampleTable(int rows, char delimiter, char point) {
  // A fresh generator per call makes the values of SampleTable(20, ...) the first values of any
  // larger table.
  Values v;
  std::string d(1, delimiter);
  std::string csv = "block" + d + "sample" + d + "date" + d + "time" + d + "Диаметр" + d + "Длина\r\n";
  for (int i = 0; i < rows; ++i) {
    // Five rows share a sample, and every 1000 samples start a new block, the most a block may
    // hold. The labels S0 to S999 repeat in each block, and the five rows of a sample share its
    // date and time.
    const int sample = i / 5;
    // Days run from 1 to 28, hours from 8 to 19 and minutes from 10 to 59, so every date and time
    // is valid.
    csv += "Блок " + std::to_string(sample / 1000) + d + "S" + std::to_string(sample % 1000) + d +
           std::to_string(1 + sample % 28) + ".03.2024" + d + std::to_string(8 + sample % 12) + ":" +
           std::to_string(10 + sample % 50) + d;
    // The diameter has 900 to 1099 after the point. Next(200) = 150 writes 19,1050, which reads as
    // 19.105 and lies below the tolerance's lower limit 19.95, while 19,960 lies inside.
    csv += "19" + std::string(1, point) + std::to_string(900 + v.Next(200)) + d;
    // Every 17th row, starting from i = 3, leaves the length empty and draws no values for it.
    if (i % 17 != 3) csv += std::to_string(100 + v.Next(50)) + std::string(1, point) + std::to_string(v.Next(10));
    csv += "\r\n";
  }
  return csv;
}

// Individual values in several blocks, with exponents, signs and grouping blanks.
std::string IndividualTable(int rows) {
  Values v;
  // Commas separate the cells, so the values use decimal points.
  std::string csv = "block,date,time,x,y,z\n";
  for (int i = 0; i < rows; ++i) {
    // The block changes every 40000 rows and the day every 1440 rows, one row per minute of a day;
    // minutes are padded to two digits. At 200 points a sample, 40000 rows make 200 samples a
    // block.
    csv += "Партия " + std::to_string(i / 40000) + "," + std::to_string(1 + i / 1440 % 28) + ".04.2024," +
           std::to_string(i / 60 % 24) + ":" + (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ",";
    csv += std::to_string(v.Next(100000)) + "." + std::to_string(v.Next(1000)) + ",";
    // Every value has a sign, a minus on every third row, and an exponent from e-0 to e-3, as in
    // -3.45e-2.
    csv += (i % 3 == 0 ? "-" : "+") + std::to_string(v.Next(9) + 1) + "." + std::to_string(v.Next(100)) + "e-" +
           std::to_string(v.Next(4)) + ",";
    // Quoted, with a blank between digit groups, as "123 456"; the recorded outcome is a dataset,
    // so these cells read as numbers.
    csv += "\"" + std::to_string(v.Next(900) + 100) + " " + std::to_string(v.Next(900) + 100) + "\"\n";
  }
  return csv;
}

TEST(TableReference, DatasetsAndErrorsAreTheRecordedOnes) {
  TableDatasetOptions plain;
  TableDatasetOptions tolerance;
  tolerance.tolerances = {{"Диаметр", 19.95, 20.05, 20.0}};
  tolerance.processName = "Токарная";
  TableDatasetOptions individual;
  individual.individual = true;
  TableDatasetOptions samplesOf3;
  samplesOf3.sampleSize = 3;
  samplesOf3.decimals = {{"b", 2}};
  TableDatasetOptions attributes;
  attributes.attributes = {{"Брак", AttrType::Units}, {"Дефекты", AttrType::Nonconformities}};

  // Converted so the table arrives as Windows-1251 bytes, with digits grouped by a blank and by
  // apostrophes, an empty line and a line of two empty cells.
  const std::string cp1251 =
      Utf8ToCp1251("Диаметр;Ширина полки\r\n19,995;1 234,5\r\n20,001;'1'235,25\r\n\r\n;\r\n19,990;1235\r\n");
  const std::string longCell = "a\n" + std::string(30, '1') + "\n" + std::string(31, '1') + "\n";
  const std::string longSpaced = "a\n" + std::string(15, '1') + "        " + std::string(15, '2') + "\n" +
                                 std::string(15, '1') + "    ,    " + std::string(16, '2') + "\n";
  std::string badHalfway = SampleTable(30000, ';', ',');
  std::size_t lineStart = 0;
  for (int line = 1; line < 15002; ++line) lineStart = badHalfway.find('\n', lineStart) + 1;
  // Adding 1 skips the separator, so value is at the 1 of the diameter cell.
  const std::size_t value = badHalfway.find(";19,", lineStart) + 1;
  badHalfway.replace(value, 6, "19,9x");  // "19,9NN"
  const struct {
    const char* name;
    std::string csv;
    // The options are bound by reference to the locals above, which outlive the loop.
    const TableDatasetOptions& options;
    std::string_view outcome;
  } kCases[] = {
      {"small, commas", SampleTable(20, ';', ','), tolerance, "13868:1618745243860100766"},
      {"small, points, tab", SampleTable(20, '\t', '.'), plain, "13868:11182870168562227957"},
      {"large samples", SampleTable(150000, ';', ','), tolerance, "5480912:7623313174858413187"},
      {"large individual", IndividualTable(120000), individual, "6033390:12056106078748271108"},
      {"Windows-1251, grouping", cp1251, plain, "13326:7137630794063206191"},
      {"BOM, quotes, line ends",
       "\xEF\xBB\xBF\"a;\"\"x\"\"\";\"b\r\nc\";c\r\n\"1,5\"0;2;3\r\"-,5\";\"+7e1\";\"\"\n1e-999;.25;0,\r\n", plain,
       "13876:10668037645847054353"},
      {"numbers",
       "a;b\n\"1,5\";\" 2 \"\n1\xC2\xA0"
       "000,5;3E2\n-0,5e-2;+.5\n",
       samplesOf3, "13262:9382051890985230004"},
      {"thirty characters", longCell, plain,
       "error: Строка 3, столбец «a»: «1111111111111111111111111111111» - не число"},
      {"thirty with blanks", longSpaced, plain,
       "error: Строка 3, столбец «a»: «111111111111111    ,    2222222222222222» - не число"},
      {"attributes", "sample;size;Брак;Дефекты\nA;50;2;7\nB;50;0;0\nC;40;3,0;1\n", attributes,
       "13326:15573187528161045108"},
      {"not a number", "a;b\n1;2\n3;x4\n", plain, "error: Строка 3, столбец «b»: «x4» - не число"},
      {"infinite", "a;b\n1;2\n3;1e999\n", plain, "error: Строка 3, столбец «b»: «1e999» - не число"},
      {"inf text", "a;b\n1;inf\n", plain, "error: Строка 2, столбец «b»: «inf» - не число"},
      {"two points", "a;b\n1;1,2,3\n", plain, "error: Строка 2, столбец «b»: «1,2,3» - не число"},
      {"unclosed quote", "a;b\n1;\"2\n3;4\n", plain, "error: Строка 2: нет закрывающей кавычки"},
      {"value without heading", "a;b\n1;2;3\n", plain, "error: Строка 2, столбец 3: значение в столбце без заголовка"},
      {"bad date", "date;a\n31.02.2024;1\n", plain,
       "error: Строка 2, столбец «date»: «31.02.2024» - не дата (дд.мм.гггг или гггг-мм-дд)"},
      {"attribute not whole", "sample;size;Брак;Дефекты\nA;50;2,5;7\n", attributes,
       "error: Строка 2, столбец «Брак»: «2,5» - не целое неотрицательное число"},
      {"attribute over size", "sample;size;Брак;Дефекты\nA;5;6;7\n", attributes,
       "error: Строка 2, столбец «Брак»: несоответствующих единиц 6 больше объёма выборки 5"},
      {"line after quoted breaks", "block;b\n\"x\r\ny\rz\";1\n\"x\r\ny\rz\";zz\n", plain,
       "error: Строка 5, столбец «b»: «zz» - не число"},
      {"no data", "a;b\n;\n", plain, "error: В таблице нет строк с данными"},
      // Large tables are read ahead of the building: an error far down stops both where it is.
      {"large, bad cell halfway", badHalfway, tolerance, "error: Строка 15002, столбец «Диаметр»: «19,9x» - не число"},
      {"large, unclosed quote at the end", SampleTable(30000, ';', ',') + "\"Блок 99;1\r\n", tolerance,
       "error: Строка 30002: нет закрывающей кавычки"},
  };
  // Each case gets its own FakePlatform, made inside Outcome.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.csv, c.options), c.outcome);
  }
}

}  // namespace
}  // namespace mv
