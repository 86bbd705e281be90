/*
 * Checks how an argument list becomes a CommandLine: which arguments are files, which set switch
 * flags, which are errors, and where reading stops. It also checks how CommandLineText joins
 * arguments back into one text, when AsksForHelp is true, and that CommandLineHelp lists every
 * switch the parser accepts.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(CommandLine, FilesAndSwitches) {
  // Files keep their case and order. ';comment' is skipped without an error, and a lone '-' is the
  // only error. Reading stops at '-?', so the '-y' and '/after.mvl' after it leave no trace.
  const CommandLine line = ParseCommandLine(
      {"/data/вал.mvl", "-x", "-ic", ";comment", "-rd", "данные.MVL", "-m", "-d", "-", "-?", "-y", "/after.mvl"});
  EXPECT_EQ(line.files, (std::vector<std::string>{"/data/вал.mvl", "данные.MVL"}));
  EXPECT_TRUE(line.noConfiguration);
  EXPECT_TRUE(line.importShowData);
  EXPECT_FALSE(line.importDeleteAfter);
  EXPECT_TRUE(line.registryDisabled);
  EXPECT_TRUE(line.multiLaunch);
  EXPECT_TRUE(line.debugMode);
  EXPECT_FALSE(line.noPreviousDatasets);  // after "?": not read
  ASSERT_EQ(line.errors.size(), 1u);
  EXPECT_EQ(line.errors[0], "Неизвестный параметр командной строки\r\n\"-\"");
}

TEST(CommandLine, SlashSwitchesAndPaths) {
  // Switches may start with '/' and come in any case. '//c' and ';d' become neither files nor
  // flags, and 'b.mvl' after '-?' is not read.
  const CommandLine line = ParseCommandLine({"-x", "/Y", "-IC", "a.mvl", "//c", ";d", "-?", "b.mvl"});
  EXPECT_TRUE(line.noConfiguration);
  EXPECT_TRUE(line.noPreviousDatasets);
  EXPECT_TRUE(line.importShowData);
  EXPECT_EQ(line.files, (std::vector<std::string>{"a.mvl"}));
  // A slash argument that spells a switch ('/x') is taken as one; '/home/a.mvl' and '/tmp' stay
  // files.
  EXPECT_EQ(ParseCommandLine({"/home/a.mvl", "/x", "/tmp"}).files, (std::vector<std::string>{"/home/a.mvl", "/tmp"}));
}

// Both import options may be given: each sets its own, whatever the order.
TEST(CommandLine, BothImportOptionsAreKept) {
  for (const auto& arguments : {std::vector<std::string>{"-ic", "-id"}, std::vector<std::string>{"-ID", "/IC"}}) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_TRUE(line.importShowData);
    EXPECT_TRUE(line.importDeleteAfter);
  }
  const CommandLine none = ParseCommandLine({"-ix", "a.mef"});
  EXPECT_FALSE(none.importShowData);
  EXPECT_FALSE(none.importDeleteAfter);
}

// A switch matches only as a whole: one letter too many ('-DX', '-uq') or too few ('-I') sets
// nothing, and such arguments never become files.
TEST(CommandLine, ModifiersDecide) {
  const struct {
    const char* argument;
    bool debug;
    bool updated;
    char import;  // 'C', 'D' or 0
  } kCases[] = {
      {"-D", true, false, 0}, {"-DX", false, false, 0}, {"-u", false, true, 0},
      {"-uq", false, false, 0}, {"-Id", false, false, 'D'}, {"-I", false, false, 0}, {"/ic", false, false, 'C'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    const CommandLine line = ParseCommandLine({c.argument});
    EXPECT_EQ(line.debugMode, c.debug);
    EXPECT_EQ(line.justUpdated, c.updated);
    EXPECT_EQ(line.importShowData, c.import == 'C');
    EXPECT_EQ(line.importDeleteAfter, c.import == 'D');
    EXPECT_TRUE(line.files.empty());
  }
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(CommandLine, TextKeepsEveryArgumentWhole) {
  const struct {
    std::vector<std::string> arguments;
    const char* text;
  } kCases[] = {
      {{}, ""},
      {{"-m", "/data/вал.mvl"}, "-m /data/вал.mvl"},
      {{"-y", "/data/вал 12.mvl", "", "a\tb"}, "-y \"/data/вал 12.mvl\" \"\" \"a\tb\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Arguments are joined by single spaces; an empty one, or one holding a space or a tab, is
    // wrapped in double quotes with its content unchanged.
    EXPECT_EQ(CommandLineText(c.arguments), c.text);
  }
}

// "--help" first asks for the help; the help names every switch the parser takes.
TEST(CommandLine, HelpIsAskedFirstAndNamesEverySwitch) {
  EXPECT_TRUE(AsksForHelp({"--help"}));
  EXPECT_TRUE(AsksForHelp({"--help", "вал.mvl"}));
  EXPECT_FALSE(AsksForHelp({}));
  EXPECT_FALSE(AsksForHelp({"вал.mvl", "--help"}));
  EXPECT_FALSE(AsksForHelp({"-help"}));
  const std::string help = CommandLineHelp();
  for (const char* sw : {"-x", "-y", "-m", "-d", "-rd", "-ic", "-id", "-u", "-?"}) {
    SCOPED_TRACE(sw);
    EXPECT_TRUE(ParseCommandLine({sw}).errors.empty());
    // Each switch must appear at the start of a help line, indented by two spaces and followed by
    // a space.
    EXPECT_NE(help.find(std::string("\n  ") + sw + " "), std::string::npos);
  }
}

}  // namespace
}  // namespace mv
