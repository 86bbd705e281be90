/*
 * Keeps the open datasets as a vector of entries in the order of opening, each with its slot,
 * storage kind, opening time and new-dataset name, together with the current index and the highest
 * count reached. Index lookups return nullptr outside 0..Count()-1, and the per-kind accessors
 * cast only after checking the dataset's kind field. Files are compared through a normalized path
 * key, so two spellings of one file match. A separate bounded first-in-first-out queue holds file
 * names waiting to be opened, each with the source it came from.
 */
#include "app/open_dataset_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/clock.h"
#include "platform/services.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// One spelling per file: links and ".." resolved as far as the path exists.
fs::path SameFileKey(const std::string& fileName) {
  std::error_code ec;
  // weakly_canonical resolves links and ".." for the part of the path that exists and keeps the
  // rest as written. When it reports an error, the key falls back to the absolute path normalized
  // lexically, which folds ".." but does not follow links.
  fs::path key = fs::weakly_canonical(fileName, ec);
  if (ec) key = fs::absolute(fileName, ec).lexically_normal();
  return key;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) { return SameFileKey(a) == SameFileKey(b); }

void OpenDatasetList::SetCurrent(int index) {
  // An index outside the list is ignored, so the current index is never left pointing past the end
  // by this call.
  if (index >= 0 && index < Count()) m_current = index;
}

TDatasetBasic* OpenDatasetList::At(int index) {
  return index >= 0 && index < Count() ? m_open[static_cast<std::size_t>(index)].dataset.get() : nullptr;
}

const TDatasetBasic* OpenDatasetList::At(int index) const {
  return index >= 0 && index < Count() ? m_open[static_cast<std::size_t>(index)].dataset.get() : nullptr;
}

TDatasetSPC* OpenDatasetList::Spc(int index) {
  TDatasetBasic* ds = At(index);
  // The static_cast is sound only because the kind field is checked first; a dataset of the other
  // kind yields nullptr.
  return ds && ds->kind == DatasetKind::Spc ? static_cast<TDatasetSPC*>(ds) : nullptr;
}

const TDatasetSPC* OpenDatasetList::Spc(int index) const {
  const TDatasetBasic* ds = At(index);
  return ds && ds->kind == DatasetKind::Spc ? static_cast<const TDatasetSPC*>(ds) : nullptr;
}

TDatasetMSA* OpenDatasetList::Msa(int index) {
  TDatasetBasic* ds = At(index);
  return ds && ds->kind == DatasetKind::Msa ? static_cast<TDatasetMSA*>(ds) : nullptr;
}

const OpenDataset* OpenDatasetList::Entry(int index) const {
  return index >= 0 && index < Count() ? &m_open[static_cast<std::size_t>(index)] : nullptr;
}

OpenDataset* OpenDatasetList::Entry(int index) {
  return index >= 0 && index < Count() ? &m_open[static_cast<std::size_t>(index)] : nullptr;
}

int OpenDatasetList::IndexOfSlot(int slot) const {
  for (int i = 0; i < Count(); ++i) {
    // This is a linear scan, bounded by the number of open datasets.
    if (m_open[static_cast<std::size_t>(i)].slot == slot) return i;
  }
  return -1;
}

int OpenDatasetList::IndexOfFile(const std::string& fileName) const {
  // An empty name is refused at once, and entries without a file are skipped below, so datasets
  // that were never saved never match each other.
  if (fileName.empty()) return -1;
  const fs::path key = SameFileKey(fileName);
  for (int i = 0; i < Count(); ++i) {
    const std::string& own = m_open[static_cast<std::size_t>(i)].dataset->fileName;
    if (!own.empty() && SameFileKey(own) == key) return i;
  }
  return -1;
}

int OpenDatasetList::Add(std::unique_ptr<TDatasetBasic> dataset, std::string newName) {
  int slot = 1;
  while (IndexOfSlot(slot) >= 0) ++slot;
  dataset->slot = slot;
  OpenDataset entry;
  // The storage kind is read before the dataset is moved into the entry.
  entry.storage = StorageOf(*dataset);
  entry.dataset = std::move(dataset);
  entry.slot = slot;
  entry.openedAt = platform::Current<platform::IClock>().Now();
  entry.newName = std::move(newName);
  m_open.push_back(std::move(entry));
  m_mostOpen = std::max(m_mostOpen, Count());
  // The added dataset becomes current, and its index is always the last one.
  m_current = Count() - 1;
  return m_current;
}

std::unique_ptr<TDatasetBasic> OpenDatasetList::Remove(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<TDatasetBasic> dataset = std::move(m_open[static_cast<std::size_t>(index)].dataset);
  m_open.erase(m_open.begin() + index);
  // For example, with 5 entries and current 4, removing index 2 leaves current at 3, the same
  // dataset. With current 2 it stays 2, which is now the next dataset. Removing the last entry
  // while it is current makes current equal Count(), so it steps back by one. Emptying the list
  // leaves -1.
  if (m_current > index || m_current == Count()) --m_current;
  return dataset;
}

std::string OpenDatasetList::DisplayName(int index) const {
  const OpenDataset* entry = Entry(index);
  if (!entry) return {};
  // A dataset without a file shows the name it was given when created.
  return entry->dataset->fileName.empty() ? entry->newName : entry->dataset->fileName;
}

std::string OpenDatasetList::SummaryText() const {
  if (Count() == 0) return "нет";  // none
  // Only the two MSA storages are counted as MSA, and every other entry is reported as SPC.
  const auto msa = std::count_if(m_open.begin(), m_open.end(), [](const OpenDataset& e) {
    return e.storage == DatasetStorage::MsaFile || e.storage == DatasetStorage::MsaDatabase;
  });
  return std::to_string(Count()) + " (SPC-" + std::to_string(Count() - msa) + ", MSA-" + std::to_string(msa) + ")";
}

std::string OpenDatasetList::StatusText(int index) const {
  const TDatasetBasic* ds = At(index);
  if (!ds) return {};
  // isNew is tested first, so a new dataset reads "Новый" even after it has been changed.
  if (ds->isNew) return "Новый";                    // new
  return ds->IsChanged() ? "Изменен" : "Сохранен";  // changed / saved
}

std::vector<std::string> OpenDatasetList::OpenFiles() const {
  std::vector<std::string> files;
  for (const OpenDataset& entry : m_open) {
    // New datasets are left out even when they already carry a file name.
    if (!entry.dataset->fileName.empty() && !entry.dataset->isNew) files.push_back(entry.dataset->fileName);
  }
  return files;
}

bool DatasetQueue::Push(std::string fileName, int source) {
  // An empty name, or a queue already holding kMaxQueued items, is refused with false and the item
  // is dropped.
  if (fileName.empty() || m_items.size() >= kMaxQueued) return false;
  m_items.push_back({std::move(fileName), source});
  return true;
}

std::optional<DatasetQueue::Item> DatasetQueue::Pop() {
  if (m_items.empty()) return std::nullopt;
  Item item = std::move(m_items.front());
  m_items.pop_front();
  return item;
}

}  // namespace mv
