#include "cli/smp_import_command.h"

#include <ostream>

#include "cli/cli.h"

namespace mv::cli {

int RunSmpImport(Args /*args*/, std::ostream& /*out*/, std::ostream& err) {
  err << "import: smp files are not supported yet\n";
  return kExitFailed;
}

}  // namespace mv::cli
