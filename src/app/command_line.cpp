/*
 * Turns the program's argument list into a CommandLine record of switch flags, file names and
 * error texts, and also supplies the help text, the "--help" test and the form of the arguments
 * that the log keeps. ParseCommandLine walks the arguments once, in order. Comment arguments are
 * dropped, IsSwitch separates files from switches, and each switch's letter and modifier set at
 * most one flag. The public functions share no state and may be called in any order.
 */
#include "app/command_line.h"

#include "core/text.h"

namespace mv {
namespace {

// "-x" always; "/x" only as short as a switch can be (a letter and a modifier), because "/"
// also begins every absolute path here.
bool IsSwitch(const std::string& argument) {
  // Index 0 is read without a check, so the argument must not be empty; ParseCommandLine drops
  // empty arguments before calling this.
  if (argument[0] == '-') return true;
  // Examples: "/x" (2 characters) and "/id" (3) are switches; "/usr" (4) and "/a/" (a second "/")
  // are file names.
  return argument[0] == '/' && argument.size() <= 3 && argument.find('/', 1) == std::string::npos;
}

}  // namespace

bool AsksForHelp(const std::vector<std::string>& arguments) {
  // Only the first argument counts: "a.mvl --help" is not a request for help.
  return !arguments.empty() && arguments[0] == "--help";
}

std::string CommandLineHelp() {
  return "Usage: morvalen [switches] [files...]\n"
         "       morvalen --help\n"
         "\n"
         "Morvalen, statistical quality control of production: control charts, run tests, histograms,\n"
         "capability, correlation, gauge studies and reports. Every argument that is not a switch is a\n"
         "data file to open (.mvl, .msa, .mef, .smp). With an instance running, the files open in that\n"
         "one and this one ends.\n"
         "\n"
         "Switches (\"-\", or \"/\" in an argument of at most three characters; letter case ignored):\n"
         "  -x      start without reading the configuration (the old one is kept as mvl_prev.cfg)\n"
         "  -y      do not reopen the datasets of the previous run\n"
         "  -m      run beside another instance, as an additional session whose settings are not saved\n"
         "  -d      debug mode: example datasets may be saved under their own names\n"
         "  -rd     do not register the file types with the desktop\n"
         "  -ic     exchange files opened in this run: show the data first\n"
         "  -id     exchange files opened in this run: delete the file afterwards\n"
         "  -u      first run after an update\n"
         "  -?      stop reading the command line\n"
         "  An argument that begins with \";\" or \"//\" is ignored.\n"
         "\n"
         "Files: MORVALEN_HOME when set; otherwise the program's folder when it is writable;\n"
         "otherwise ~/.local/share/morvalen. There: mvl.cfg (settings; mvl_prev.cfg the previous\n"
         "one), gages.ggs (gauges) and Log/ (mvl.log, mvl_sess.log, mvl_prev.log, mvl.ses).\n"
         "\n"
         "F1 in any window opens the user manual at that window's page. Batch commands over the same\n"
         "computations, printing JSON: morvalen-cli --help.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    // rfind with position 0 is a prefix test: "//x" is dropped, while "a//" is kept as a file
    // name.
    if (argument.empty() || argument[0] == ';' || argument.rfind("//", 0) == 0) continue;
    if (!IsSwitch(argument)) {
      line.files.push_back(argument);
      continue;
    }
    const std::string rest = UpperCase(argument.substr(1));
    // "rest" is empty for a bare "-" or "/", and begins with a blank for "- x". Both are recorded
    // as errors, and reading goes on with the next argument.
    if (rest.empty() || rest[0] == ' ') {
      line.errors.push_back("Неизвестный параметр командной строки\r\n\"" + argument + "\"");
      continue;
    }
    const char letter = rest[0];
    // Without a second character the modifier is a blank. "D" and "U" act only in that case, so
    // "-dx" sets nothing and is not reported as an error.
    const char modifier = rest.size() > 1 ? rest[1] : ' ';
    // Every later argument is left unread, file names included.
    if (letter == '?') break;
    switch (letter) {
      case 'X': line.noConfiguration = true; break;
      case 'Y': line.noPreviousDatasets = true; break;
      case 'I':
        // Both tests are on the same modifier, so one argument sets at most one of the two flags;
        // "-ic -id" sets both.
        if (modifier == 'C') line.importShowData = true;
        if (modifier == 'D') line.importDeleteAfter = true;
        break;
      case 'M': line.multiLaunch = true; break;
      case 'R':
        if (modifier == 'D') line.registryDisabled = true;
        break;
      case 'D':
        if (modifier == ' ') line.debugMode = true;
        break;
      case 'U':
        if (modifier == ' ') line.justUpdated = true;
        break;
      // Unknown letters and unknown modifiers set nothing and add no error.
      default: break;  // switches of other facilities
    }
  }
  return line;
}

std::string CommandLineText(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    // Example: {"a b", "c", ""} gives "\"a b\" c \"\"". Only blanks and tabs cause quoting.
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    text += quoted ? '"' + argument + '"' : argument;
  }
  return text;
}

}  // namespace mv
