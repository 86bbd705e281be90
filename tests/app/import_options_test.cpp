/*
 * Checks the 294-byte options record and how ImportOptions fills it: the default image's bytes at
 * offsets 251 to 254 with zeros after them, how SetFileName trims a name and sorts it by
 * extension, and an encode–decode round trip. Decoding gives default options for a short record
 * and lets the name's extension overrule the stored type byte.
 */
#include "app/import_options.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(ImportOptions, NewRecordLayout) {
  const std::string record = DefaultImportOptionsImage();
  ASSERT_EQ(record.size(), 294u);
  EXPECT_EQ(record[251], 2);  // exchange file
  EXPECT_EQ(record[252], 1);  // show the data first
  EXPECT_EQ(record[253], 0);
  EXPECT_EQ(record[254], 0);
  EXPECT_EQ(record.find_first_not_of(std::string(1, 0), 255), std::string::npos);
}

TEST(ImportOptions, SetFileNameSetsTypeAndExtension) {
  const struct {
    const char* name;
    bool accepted;
    ImportFileType type;
    const char* extension;
  } cases[] = {
      {"  /d/a.MEF ", true, ImportFileType::Mef, "mef"},
      {"/d/old.smp", true, ImportFileType::Smp, "smp"},
      {"/d/table.csv", false, ImportFileType::Unknown, "csv"},
      {"/d.x/noext", false, ImportFileType::Unknown, ""},
      {"/d/a.longext1", false, ImportFileType::Unknown, "longe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportOptions o;
    EXPECT_EQ(o.SetFileName(c.name), c.accepted);
    EXPECT_EQ(o.fileType, c.type);
    // Only the text after the last dot of the final path part counts, lowercased and cut to five
    // characters, so "/d.x/noext" gives "" and "a.longext1" gives "longe".
    EXPECT_EQ(o.extension, c.extension);
  }
  ImportOptions o;
  o.SetFileName(std::string(300, 'a') + ".mef");
  // A 304-character name is cut to 250.
  EXPECT_EQ(o.fileName.size(), 250u);
}

TEST(ImportOptions, RoundTripKeepsEveryFieldAndTheTrailingBytes) {
  ImportOptions o;
  ASSERT_TRUE(o.SetFileName("/данные/файл.smp"));
  o.showData = false;
  o.deleteAfter = true;
  o.saveAtOnce = true;
  o.kept = {7, 9};
  const std::string record = EncodeImportOptions(o);
  ASSERT_EQ(record.size(), 294u);
  EXPECT_EQ(DecodeImportOptions(record), o);
  // A short record gives new options; a type the name contradicts follows the name.
  EXPECT_EQ(DecodeImportOptions(record.substr(0, 100)), ImportOptions{});
  std::string edited = record;
  edited[251] = 2;
  EXPECT_EQ(DecodeImportOptions(edited).fileType, ImportFileType::Smp);
}

}  // namespace
}  // namespace mv
