/*
 * Holds the window-independent logic of a dataset's main window and of its additional-properties
 * dialog. DatasetWindowLogic works directly on the TDatasetSPC. It maps 1-based list rows to
 * parameter and block positions through the dataset's order and block lists, asks for confirmation
 * and access before deleting or moving, rebuilds those lists after each change, and marks the
 * dataset changed with Touch. DatasetPropertiesLogic copies the editable properties into `form`
 * when it is constructed and lets the dialog edit that copy. Only Accept writes the copy back, and
 * it also records the typed values in the configuration's history lists. Both keep a pointer to
 * the dataset, which must outlive them.
 */
#include "app/dataset_window_logic.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/config_file.h"
#include "app/dataset_access.h"
#include "app/history_lists.h"
#include "app/shell.h"
#include "core/date_time.h"
#include "core/messages.h"
#include "core/text.h"
#include "spc/derived_data.h"
#include "platform/log_sink.h"
#include "platform/progress.h"
#include "platform/services.h"

namespace mv {
namespace {

// Each log line is tagged with the dataset's slot.
void LogLine(const TDatasetSPC& ds, const std::string& text) {
  platform::Current<platform::ILog>().LogLine(text, ds.slot);
}


// In debug mode a name shows its identifier, e.g. name "Diameter" with id 12 gives "Diameter
// (#12)".
std::string WithId(const std::string& name, std::int32_t id, bool debug) {
  return debug ? name + " (#" + std::to_string(id) + ")" : name;
}

}  // namespace

DatasetWindowLogic::DatasetWindowLogic(TDatasetSPC& ds, bool debugMode) : m_ds(&ds), m_debug(debugMode) {}

// Only the word stem is returned. Callers add the ending, as in "ных данных" or "ного блока".
std::string DatasetWindowLogic::KindWord(DataKind kind) const {
  return kind == DataKind::Attr ? "альтернатив" : "количествен";
}

// --- lists ---

std::string DatasetWindowLogic::ParameterCaption(DataKind kind) const {
  return std::string(kind == DataKind::Attr ? "Параметры альтернативные  (" : "Параметры количественные  (") +
         std::to_string(ParameterRows(kind)) + "):";
}

std::string DatasetWindowLogic::BlockCaption(DataKind kind) const {
  return "Блоки данных  (" + std::to_string(BlockRows(kind)) + "):";
}

// Attribute parameters have a type column in place of unit and tolerance. ParameterRow returns
// cells in the same order as these columns.
std::vector<std::string> DatasetWindowLogic::ParameterColumns(DataKind kind) {
  if (kind == DataKind::Attr) return {"№", "Название", "Тип", "Примечание"};
  return {"№", "Название", "Ед. изм.", "Допуск", "Примечание"};
}

std::vector<std::string> DatasetWindowLogic::BlockColumns() { return {"№", "Название", "Выборки", "Примечание"}; }

int DatasetWindowLogic::ParameterRows(DataKind kind) const {
  return static_cast<int>(m_ds->OrderList(kind).size());
}

int DatasetWindowLogic::BlockRows(DataKind kind) const { return static_cast<int>(m_ds->BlockList(kind).size()); }

// Rows are 1-based, matching the "№" column. 0 means the row has no parameter, e.g. row 0 or a row
// past the end.
int DatasetWindowLogic::ParameterAt(DataKind kind, int row) const {
  const std::vector<int>& order = m_ds->OrderList(kind);
  return row >= 1 && row <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(row - 1)] : 0;
}

int DatasetWindowLogic::BlockAt(DataKind kind, int row) const {
  const std::vector<int>& list = m_ds->BlockList(kind);
  return row >= 1 && row <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(row - 1)] : 0;
}

// Inverse of ParameterAt: the 1-based row of a position in the list of its own kind. Returns 0
// when the position is unknown or not listed.
int DatasetWindowLogic::ParameterRowOf(int position) const {
  const TSPCParameter* p = m_ds->Parameter(position);
  if (!p) return 0;
  const std::vector<int>& order = m_ds->OrderList(p->kind);
  const auto found = std::find(order.begin(), order.end(), position);
  return found == order.end() ? 0 : static_cast<int>(found - order.begin()) + 1;
}

int DatasetWindowLogic::BlockRowOf(int position) const {
  const TSPCBlock* b = m_ds->Block(position);
  if (!b) return 0;
  const std::vector<int>& list = m_ds->BlockList(b->kind);
  const auto found = std::find(list.begin(), list.end(), position);
  return found == list.end() ? 0 : static_cast<int>(found - list.begin()) + 1;
}

// Returns an empty vector for a row with no parameter, so callers can test for that.
std::vector<std::string> DatasetWindowLogic::ParameterRow(DataKind kind, int row) const {
  const TSPCParameter* p = m_ds->Parameter(ParameterAt(kind, row));
  if (!p) return {};
  const std::string name = WithId(p->name, p->id, m_debug);
  if (kind == DataKind::Attr) return {std::to_string(row), name, AttrTypeName(p->Type()), p->note};
  return {std::to_string(row), name, p->unit, p->ToleranceText(), p->note};
}

// Attribute blocks add the fixed sample size only when one is set. Variables blocks instead add
// the total number of points summed over all their samples.
std::string DatasetWindowLogic::SampleDescription(const TSPCBlock& block) {
  std::string text = block.kind == DataKind::Attr ? "Альтернативные данные" : SamplingModeText(block.mode);
  text += ": " + PluralRu(block.SampleCount(), " выбор", "ка", "ки", "ок");
  if (block.kind == DataKind::Attr) {
    if (block.fixedSampleSize > 0) text += ", объем " + std::to_string(block.fixedSampleSize);
  } else {
    int points = 0;
    for (const TSPCSample& sample : block.Samples()) points += sample.PointCount();
    text += ", " + PluralRu(points, " замер", "", "а", "ов");
  }
  return text;
}

std::vector<std::string> DatasetWindowLogic::BlockRow(DataKind kind, int row) const {
  const TSPCBlock* b = m_ds->Block(BlockAt(kind, row));
  if (!b) return {};
  return {std::to_string(row), WithId(b->name, b->id, m_debug), SampleDescription(*b), b->note};
}

// Which commands are enabled for the lists of one kind. Deleting and moving need more than one
// parameter of that kind. Adding a block is limited by the dataset's block count over both kinds,
// not by the visible list.
DatasetWindowLogic::Commands DatasetWindowLogic::Enabling(DataKind kind) const {
  Commands c;
  const int parameters = ParameterRows(kind);
  c.addParameter = parameters < static_cast<int>(kMaxParameters);
  c.deleteParameter = parameters > 1;
  c.moveParameter = parameters > 1;
  c.addBlock = m_ds->BlockCount() < static_cast<int>(kMaxBlocks);
  c.deleteBlocks = BlockRows(kind) > 0;
  c.selectAllBlocks = c.deleteBlocks;
  return c;
}

// --- access ---

bool DatasetWindowLogic::PasswordNeeded() const { return m_ds->passwordHash != 0 && !m_ds->unlocked; }

// Thin wrappers over the free functions of the same names, applied to this window's dataset.
bool DatasetWindowLogic::ParameterAccess() { return mv::ParameterAccess(*m_ds); }

bool DatasetWindowLogic::BlockListAccess(bool adding) { return mv::BlockListAccess(*m_ds, adding); }

bool DatasetWindowLogic::BlockAccess(int position) { return mv::BlockAccess(*m_ds, position); }

// --- parameters ---

bool DatasetWindowLogic::MayAddParameter() {
  // The limit is checked before access, so no password is asked for when the addition is
  // impossible anyway.
  if (m_ds->ParameterCount() >= static_cast<int>(kMaxParameters)) {
    ShowError("Количество параметров достигло максимально возможного (" + std::to_string(kMaxParameters) +
              ") для текущего набора данных. Новый параметр добавить нельзя");
    return false;
  }
  return ParameterAccess();
}

// Steps run in order: the single-parameter check (which counts parameters of both kinds), the
// confirmation, then access. The log line is written before the deletion so it can still read the
// parameter. The order lists are rebuilt afterwards because rows map through them.
bool DatasetWindowLogic::DeleteParameter(DataKind kind, int row) {
  const int position = ParameterAt(kind, row);
  const TSPCParameter* p = m_ds->Parameter(position);
  if (!p) return false;
  if (m_ds->ParameterCount() == 1) {
    ShowError("Недопустимо удалять единственный параметр.\r\nЕсли необходимо, измените его свойства");
    return false;
  }
  if (!Ask("Вы действительно желаете удалить параметр " + Quoted(p->name) + "?")) return false;
  if (!ParameterAccess()) return false;
  LogLine(*m_ds, "Delete parameter " + std::to_string(position) + " [" + p->LogText() + "]");
  m_ds->DeleteParameter(position);
  m_ds->RebuildOrderLists();
  m_lastAction = "Удален параметр";
  return true;
}

// Swaps the position values of the parameter at row and its neighbour: direction < 0 takes row 3
// to target 2, anything else to 4. Returns the new row for the selection. Returns 0 when either
// row has no parameter (e.g. moving row 1 up) or access is refused, and then nothing is changed.
// After the swap, derived data are recomputed under a one-step progress indicator.
int DatasetWindowLogic::MoveParameter(DataKind kind, int row, int direction) {
  const int target = row + (direction < 0 ? -1 : 1);
  TSPCParameter* moved = m_ds->Parameter(ParameterAt(kind, row));
  TSPCParameter* other = m_ds->Parameter(ParameterAt(kind, target));
  if (!moved || !other) return 0;
  if (!ParameterAccess()) return 0;
  std::swap(moved->position, other->position);
  LogLine(*m_ds, "Move parameter from pos " + std::to_string(row) + " to " + std::to_string(target) + " [" +
                     moved->LogText() + "]");
  m_ds->RebuildOrderLists();
  platform::IProgress& progress = platform::Current<platform::IProgress>();
  progress.Begin("Пересчет данных...", 1);
  RefreshDerivedData(*m_ds);
  progress.Step();
  progress.End();
  m_ds->Touch();
  m_lastAction = "Перемещен параметр";
  return target;
}

// --- blocks ---

int DatasetWindowLogic::DeleteBlocks(DataKind kind, std::vector<int> rows) {
  // Rows are sorted and duplicates dropped, so each block is deleted at most once.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<int> positions;
  for (const int row : rows) {
    if (const int position = BlockAt(kind, row)) positions.push_back(position);
  }
  // When no row has a block, nothing is asked and 0 is returned.
  if (positions.empty()) return 0;
  const std::string kindText = KindWord(kind) + "ных данных";
  // A single block is named in the question; several are only counted.
  const std::string question =
      positions.size() == 1
          ? "Вы желаете удалить блок " + kindText + " \"" + m_ds->Block(positions.front())->name + "\"?"
          : "Вы желаете удалить " + PluralRu(static_cast<std::int64_t>(positions.size()), " блок", "", "а", "ов") +
                " " + kindText + "?";
  // Two confirmations are needed, the second warning that the data cannot be recovered. After them
  // comes access to the block list as a whole.
  if (!Ask(question)) return 0;
  if (!Ask("После удаления блока восстановление данных из него будет НЕВОЗМОЖНО!\r\nДействительно хотите удалить?")) {
    return 0;
  }
  if (!BlockListAccess(false)) return 0;
  // From the last to the first: the positions before the one deleted stay as they are.
  int deleted = 0;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    // Access is also checked block by block. A refusal stops the loop, but blocks already deleted
    // stay deleted, and the returned count says how many went.
    if (!BlockAccess(*it)) break;
    m_ds->DeleteBlock(*it);
    ++deleted;
  }
  // Block lists are rebuilt even when no block was deleted.
  m_ds->RebuildBlockLists();
  if (deleted > 0) m_lastAction = "Удалено блоков: " + std::to_string(deleted);
  return deleted;
}

// Flipping the setting counts as a change to the dataset, so Touch follows.
void DatasetWindowLogic::ToggleBlockEditing() {
  m_ds->blockEditingAllowed = !m_ds->blockEditingAllowed;
  m_ds->Touch();
  ShowInfo(std::string("Теперь редактирование (изменение) блоков ") +
           (m_ds->blockEditingAllowed ? "разрешено" : "запрещено. Возможен просмотр содержимого"));
}

std::string DatasetWindowLogic::BlockEditingCommandText() const {
  return m_ds->blockEditingAllowed ? "Запретить редактирование блоков" : "Разрешить редактирование блоков";
}

// --- analysis ---

bool DatasetWindowLogic::AnalysisAvailable(DataKind kind) const {
  // Shows its own error, so callers only need to stop on false.
  if (BlockRows(kind) > 0) return true;
  ShowError("Функция недоступна, т.к. нет ни одного " + KindWord(kind) + "ного блока", 0, kNoLogTag);
  return false;
}

// Turns rows into block positions: rows are sorted, duplicates dropped, and rows with no block
// skipped.
std::vector<int> DatasetWindowLogic::SelectedBlocks(DataKind kind, std::vector<int> rows) const {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<int> positions;
  for (const int row : rows) {
    if (const int position = BlockAt(kind, row)) positions.push_back(position);
  }
  return positions;
}

// A chart takes only the first 20 selected blocks in row order; the rest are dropped without a
// message.
std::vector<int> DatasetWindowLogic::ChartBlocks(DataKind kind, std::vector<int> rows) const {
  std::vector<int> positions = SelectedBlocks(kind, std::move(rows));
  constexpr std::size_t kMaxChartBlocks = 20;
  if (positions.size() > kMaxChartBlocks) positions.resize(kMaxChartBlocks);
  return positions;
}

// Gives a selection when no choice is needed. Two or more selected blocks are used as given. With
// one or none selected, the dataset's only block of this kind is used. So with one selected block
// and three blocks of the kind, nothing is returned and the caller has to let the user choose.
std::optional<SampleSelection> DatasetWindowLogic::SelectionWithoutChoice(DataKind kind,
                                                                          const std::vector<int>& blocks) const {
  if (blocks.size() > 1) return SampleSelection{m_ds, blocks, true, 1, 1};
  std::vector<int> ofKind;
  for (int b = 1; b <= m_ds->BlockCount(); ++b) {
    if (m_ds->Block(b)->kind == kind) ofKind.push_back(b);
  }
  if (ofKind.size() == 1) return SampleSelection{m_ds, ofKind, true, 1, 1};
  return std::nullopt;
}

// --- name and comment ---

bool DatasetWindowLogic::TakeName(std::string_view text) {
  // The name is trimmed and cut to kProcessNameMax before comparing, so added spaces alone are no
  // change. True only when the stored name changed.
  const std::string name = CutToChars(Trim(text), TDatasetSPC::kProcessNameMax);
  if (name == m_ds->processName) return false;
  m_ds->processName = name;
  m_ds->Touch();
  return true;
}

bool DatasetWindowLogic::TakeComment(std::string_view text) {
  // Same rule as TakeName, limited to kCommentMax characters.
  const std::string comment = CutToChars(Trim(text), TDatasetSPC::kCommentMax);
  if (comment == m_ds->comment) return false;
  m_ds->comment = comment;
  m_ds->Touch();
  return true;
}

// --- picture ---

std::string DatasetWindowLogic::IconName(const std::string& fileName, int width, int height) {
  // The stored name puts the picture's size before the bare file name. For example,
  // "C:/img/logo.bmp" at 64x48 gives "64,48,logo.bmp", cut to kFileNameMax.
  const std::string bare = std::filesystem::path(fileName).filename().string();
  return CutToChars(std::to_string(width) + "," + std::to_string(height) + "," + bare, ProcessPicture::kFileNameMax);
}

void DatasetWindowLogic::PictureFailed(const std::string& error) {
  // The error is logged with a leading '*' and also shown to the user.
  LogLine(*m_ds, "*Error load picture: " + error);
  ShowError(error);
}

// Empty data or a non-positive size is refused before the byte limit is checked. The picture, its
// name and the changed mark are written only on success, so a failure keeps the old picture.
bool DatasetWindowLogic::TakePicture(const std::string& fileName, std::string bytes, int width, int height) {
  if (bytes.empty() || width <= 0 || height <= 0) {
    PictureFailed("Не удалось загрузить рисунок из файла " + Quoted(fileName));
    return false;
  }
  if (bytes.size() > kMaxPictureBytes) {
    PictureFailed("Файл рисунка " + Quoted(fileName) + " слишком велик (" + std::to_string(bytes.size()) +
                  " байт): допускается не более " + std::to_string(kMaxPictureBytes) + " байт");
    return false;
  }
  m_ds->picture.data = std::move(bytes);
  m_ds->picture.fileName = IconName(fileName, width, height);
  m_ds->Touch();
  LogLine(*m_ds, "Load picture " + fileName + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  m_lastAction = "Загружен рисунок";
  return true;
}

// --- status bar ---

std::string DatasetWindowLogic::StateHint() const {
  std::string text = "Состояние изменения и защиты текущего набора данных: ";
  text += m_ds->IsChanged() ? "Имеются несохраненные изменения" : "Нет несохраненных изменений";
  text += "; ";
  // Three protection states: no password, a password entered in this run, or locked.
  if (m_ds->passwordHash == 0) {
    text += "защита не установлена";
  } else {
    text += m_ds->unlocked ? "доступ разрешен" : "доступ к некоторым свойствам НД запрещен";
  }
  return text;
}

std::string DatasetWindowLogic::StateMarks() const {
  // '*' marks unsaved changes. A blank takes its place otherwise, so the mark keeps one character.
  std::string marks = m_ds->IsChanged() ? "*" : " ";
  if (m_ds->passwordHash != 0) marks += m_ds->unlocked ? " открыт" : " защищен";
  return marks;
}

std::string DatasetWindowLogic::DisplayName() const {
  // Uses the process name when it has any non-space character. Otherwise uses the file name
  // without folder, which is empty for a dataset never saved.
  if (!Trim(m_ds->processName).empty()) return m_ds->processName;
  return std::filesystem::path(m_ds->fileName).filename().string();
}

// --- additional properties ---

DatasetPropertiesLogic::DatasetPropertiesLogic(TDatasetSPC& ds, bool debugMode)
    : m_ds(&ds), m_debug(debugMode), m_hadPassword(ds.passwordHash != 0), m_entered(ds.unlocked) {
  // The form starts as a copy of the dataset and nothing is written back until Accept.
  // m_hadPassword and m_entered decide whether the protection settings may change without asking
  // for the password.
  form.department = ds.department;
  form.detail = ds.detail;
  form.operation = ds.operation;
  form.responsible = ds.responsible;
  form.note = ds.note;
  form.iconShow = ds.picture.show;
  form.iconEnlarge = ds.picture.enlarge;
  form.iconKeepProportions = ds.picture.keepProportions;
  form.iconTransparent = ds.picture.transparent;
  form.attachments = ds.attachments;
  form.passwordHash = ds.passwordHash;
  form.askOnOpen = (ds.accessFlags & access_flag::kPasswordOnOpen) != 0;
  form.askOnParameters = (ds.accessFlags & access_flag::kPasswordOnParameters) != 0;
  form.askOnBlocks = (ds.accessFlags & access_flag::kPasswordOnBlocks) != 0;
  form.example = ds.IsExample();
  form.idText = std::to_string(ds.id);
}

std::string DatasetPropertiesLogic::PasswordStateText() const {
  return form.passwordHash != 0 ? "  установлен" : "  не установлен";
}

// Protection options are editable only while the form holds a password and either the dataset had
// none when the dialog opened or the password was entered, earlier in the run or through
// EnterPassword.
bool DatasetPropertiesLogic::ProtectionEditable() const {
  return form.passwordHash != 0 && (!m_hadPassword || m_entered);
}

bool DatasetPropertiesLogic::EnterPassword() {
  // Asks only while the password is still needed. After a refusal the next call asks again.
  if (!m_hadPassword || m_entered) return true;
  m_entered = Shell::AskPassword(*m_ds, "настройкам защиты набора");
  return m_entered;
}

// Only the effect on form.passwordHash and askOnOpen is kept. Every dataset field the password
// window may alter is saved first and restored afterwards, so the dataset itself changes only in
// Accept. A password set where the form had none also turns on asking at opening.
bool DatasetPropertiesLogic::ChangePassword() {
  if (m_hadPassword && !EnterPassword()) return false;
  // The window works on the dataset: it is given the responsible person as typed and the
  // form's password, and everything it changes is taken back into the form.
  TDatasetSPC& ds = *m_ds;
  // Saved before the window runs so they can be put back whatever it changes.
  const std::string responsible = ds.responsible;
  const std::uint32_t hash = ds.passwordHash;
  const std::uint32_t flags = ds.accessFlags;
  const bool unlocked = ds.unlocked;
  const TDateTime changedAt = ds.changedAt;
  ds.responsible = std::string(Trim(form.responsible));
  ds.passwordHash = form.passwordHash;
  const bool changed = Shell::SetPassword(ds);
  if (changed) {
    if (ds.passwordHash != 0 && form.passwordHash == 0) form.askOnOpen = true;
    form.passwordHash = ds.passwordHash;
  }
  ds.responsible = responsible;
  ds.passwordHash = hash;
  ds.accessFlags = flags;
  ds.unlocked = unlocked;
  ds.changedAt = changedAt;
  return changed;
}

// Extensions are compared in lower case, so ".JPG" counts as a picture (type 1); every other file
// gets type 2. The size is clamped to 0x7FFFFFFF, and the title is the file name cut to kTitleMax.
// Content is embedded and flagged only when given and at most kMaxEmbeddedBytes long; otherwise
// only folder and name are kept.
void DatasetPropertiesLogic::AddAttachment(const std::string& path, std::uint64_t size, TDateTime fileTime,
                                           const std::string* content) {
  const std::filesystem::path file(path);
  TDatasetImage image;
  std::string extension = LowerCase(file.extension().string());
  const bool picture = extension == ".bmp" || extension == ".jpg" || extension == ".jpeg" || extension == ".png" ||
                       extension == ".gif";
  image.type = picture ? 1 : 2;
  image.fileSize = static_cast<std::int32_t>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
  image.fileTime = fileTime;
  image.title = CutToChars(file.filename().string(), TDatasetImage::kTitleMax);
  image.folder = file.parent_path().string();
  image.fileName = file.filename().string();
  if (content && content->size() <= kMaxEmbeddedBytes) {
    image.content = *content;
    image.flags = TDatasetImage::kEmbedded;
  }
  form.attachments.push_back(std::move(image));
}

bool DatasetPropertiesLogic::RenameAttachment(std::size_t index, std::string_view title) {
  // A blank title or a bad index is refused and the old title stays.
  const std::string trimmed(Trim(title));
  if (index >= form.attachments.size() || trimmed.empty()) return false;
  form.attachments[index].title = CutToChars(trimmed, TDatasetImage::kTitleMax);
  return true;
}

// Folder joined with file name; an empty string for a bad index.
std::string DatasetPropertiesLogic::AttachmentPath(std::size_t index) const {
  if (index >= form.attachments.size()) return {};
  const TDatasetImage& image = form.attachments[index];
  return (std::filesystem::path(image.folder) / image.fileName).string();
}

// Asks for confirmation first; only the form changes until Accept.
bool DatasetPropertiesLogic::DeleteAttachment(std::size_t index) {
  if (index >= form.attachments.size()) return false;
  if (!Ask("Вы действительно желаете удалить рисунок \"" + form.attachments[index].title + "\"?")) return false;
  form.attachments.erase(form.attachments.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::string DatasetPropertiesLogic::InformationText() const {
  const TDatasetSPC& ds = *m_ds;
  std::string text = "Идентификатор: " + std::to_string(ds.id) + "\n";
  text += "Файл: " + (ds.fileName.empty() ? std::string("(не сохранен)") : ds.fileName) + "\n";
  text += "Создан: " + DateTimeText(ds.created, true) + "\n";
  if (!ds.creationNote.empty()) text += "Создан в: " + ds.creationNote + "\n";
  // The save line appears only when savedAt is positive, i.e. the dataset has a recorded save
  // time.
  if (ds.savedAt > 0) text += "Сохранен: " + DateTimeText(ds.savedAt, true) + "\n";
  text += "Количество сохранений: " + std::to_string(ds.saveCounter) + "\n";
  text += "Содержимое: " + ds.ContentsText() + "\n";
  text += "Рисунков и документов: " + std::to_string(ds.attachments.size());
  return text;
}

namespace {

// Compares only the fields the dialog can change. fileSize and fileTime are not compared, so a
// difference only there counts as no change.
bool SameImages(const std::vector<TDatasetImage>& a, const std::vector<TDatasetImage>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].title != b[i].title || a[i].fileName != b[i].fileName || a[i].folder != b[i].folder ||
        a[i].content != b[i].content || a[i].flags != b[i].flags || a[i].type != b[i].type ||
        a[i].shortText != b[i].shortText) {
      return false;
    }
  }
  return true;
}

// Assigns and raises `changed` only when the value differs, so Accept calls Touch only after a
// real change.
template <class T>
void Store(T& target, const T& value, bool& changed) {
  if (target == value) return;
  target = value;
  changed = true;
}

}  // namespace

// Validates first and returns the field to focus. A failure writes nothing. A password requires a
// responsible person. In debug mode the identifier must be a whole number within
// kEditedIdMin..kEditedIdMax, so 12.5 is refused.
DatasetPropertiesLogic::Field DatasetPropertiesLogic::Accept(ConfigFile* config) {
  const std::string responsible(Trim(form.responsible));
  if (form.passwordHash != 0 && responsible.empty()) {
    ShowError(
        "При установленном пароле необходимо указать ответственного за набор данных (рекомендуется указать имя и "
        "координаты для связи)");
    return Field::Responsible;
  }
  std::int32_t id = m_ds->id;
  if (m_debug) {
    const std::optional<double> typed = ValidateNumber("Идентификатор НД", form.idText, TDatasetBasic::kEditedIdMin,
                                                       TDatasetBasic::kEditedIdMax);
    if (!typed) return Field::Identifier;
    if (*typed != std::floor(*typed)) {
      ShowError("Значение для \"Идентификатор НД\" должно быть целым числом");
      return Field::Identifier;
    }
    id = static_cast<std::int32_t>(*typed);
  }

  TDatasetSPC& ds = *m_ds;
  bool changed = false;
  // Each text is trimmed and cut to its limit before comparing, matching TakeName.
  Store(ds.department, CutToChars(Trim(form.department), TDatasetSPC::kProcessNameMax), changed);
  Store(ds.detail, CutToChars(Trim(form.detail), TDatasetSPC::kProcessNameMax), changed);
  Store(ds.operation, CutToChars(Trim(form.operation), TDatasetSPC::kProcessNameMax), changed);
  Store(ds.responsible, CutToChars(responsible, TDatasetBasic::kResponsibleMax), changed);
  Store(ds.note, form.note, changed);
  Store(ds.picture.show, form.iconShow, changed);
  Store(ds.picture.enlarge, form.iconEnlarge, changed);
  Store(ds.picture.keepProportions, form.iconKeepProportions, changed);
  Store(ds.picture.transparent, form.iconTransparent, changed);
  if (!SameImages(ds.attachments, form.attachments)) {
    ds.attachments = form.attachments;
    changed = true;
  }
  // Must run before the hash is stored, while ds.passwordHash still tells whether the dataset had
  // a password.
  if (form.passwordHash != 0 && ds.passwordHash == 0) ds.unlocked = true;  // set here: entered for the run
  Store(ds.passwordHash, form.passwordHash, changed);
  std::uint32_t flags = ds.accessFlags;
  const auto setFlag = [&flags](std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); };
  // The three password flags change only when protection is editable or the password is removed.
  // Without a password all three are cleared. Otherwise the stored flags stay as they were.
  if (ProtectionEditable() || form.passwordHash == 0) {
    setFlag(access_flag::kPasswordOnOpen, form.passwordHash != 0 && form.askOnOpen);
    setFlag(access_flag::kPasswordOnParameters, form.passwordHash != 0 && form.askOnParameters);
    setFlag(access_flag::kPasswordOnBlocks, form.passwordHash != 0 && form.askOnBlocks);
  }
  // The example flag, like the identifier, is editable only in debug mode.
  if (m_debug) setFlag(access_flag::kExample, form.example);
  Store(ds.accessFlags, flags, changed);
  if (m_debug) Store(ds.id, id, changed);
  if (changed) ds.Touch();

  // The history lists get the current values even when nothing changed.
  if (config) {
    RememberValue(History(*config, HistoryList::Department), ds.department);
    RememberValue(History(*config, HistoryList::Detail), ds.detail);
    RememberValue(History(*config, HistoryList::Operation), ds.operation);
    RememberValue(History(*config, HistoryList::Responsible), ds.responsible);
  }
  return Field::None;
}

}  // namespace mv
