/*
 * Guards dataset actions behind the dataset password. Each check first decides whether the action
 * is protected at all: by the dataset's access flags for parameters and the block list, or by a
 * block's own flags. It asks the password only when one is set and the dataset is not yet
 * unlocked. If the shell's prompt fails, it shows an error naming the refused action and returns
 * false.
 */
#include "app/dataset_access.h"

#include "app/shell.h"
#include "core/messages.h"

namespace mv {
namespace {

// A zero hash means the dataset has no password.
bool PasswordNeeded(const TDatasetSPC& ds) { return ds.passwordHash != 0 && !ds.unlocked; }

}  // namespace

bool ParameterAccess(TDatasetSPC& ds) {
  if ((ds.accessFlags & access_flag::kPasswordOnParameters) == 0 || !PasswordNeeded(ds)) return true;
  if (Shell::AskPassword(ds, "параметрам набора данных")) return true;
  ShowError("Доступ к параметрам набора данных невозможен без указания пароля");
  return false;
}

bool BlockListAccess(TDatasetSPC& ds, bool adding) {
  if ((ds.accessFlags & access_flag::kPasswordOnBlocks) == 0 || !PasswordNeeded(ds)) return true;
  if (Shell::AskPassword(ds, adding ? "созданию нового блока" : "удалению блока")) return true;
  ShowError(adding ? "Создание нового блока невозможно без указания пароля"
                   : "Удаление блока невозможно без указания пароля");
  return false;
}

// Checks run in order: a missing block is refused, and an unprotected block is allowed. A
// protected block being only viewed needs the password only when block editing is allowed or the
// view is also protected. Otherwise it is passed to the prompt.
bool BlockAccess(TDatasetSPC& ds, int position, bool changing) {
  const TSPCBlock* block = ds.Block(position);
  if (!block) return false;
  const bool protectsView = (block->flags & block_flag::kProtectedView) != 0;
  if ((block->flags & block_flag::kProtected) == 0) return true;
  if (!changing && !(ds.blockEditingAllowed || protectsView)) return true;
  if (!PasswordNeeded(ds)) return true;
  const std::string name = block->name;
  if (Shell::AskPassword(ds, "блоку \"" + name + "\"")) return true;
  // The suffix tells that the password is needed only in block editing mode when the view itself
  // is not protected.
  ShowError("Доступ к блоку \"" + name + "\" невозможен без указания пароля" +
            (protectsView ? "" : " (только в режиме редактирования блока)"));
  return false;
}

}  // namespace mv
