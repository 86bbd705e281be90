/*
 * Implements the state shared by datasets. The constructor gives a fresh identifier, the creation
 * time, default column widths and a creation note. Change tracking compares changedAt, set by
 * Touch, with savedAt, set by MarkSaved.
 */
#include "spc/dataset_basic.h"

#include "core/date_time.h"
#include "core/file_facts.h"
#include "core/identifiers.h"
#include "core/text.h"
#include "spc/spc_types.h"

namespace mv {

TDatasetBasic::TDatasetBasic(DatasetKind datasetKind) : id(NewIdentifier()), kind(datasetKind), created(Now()) {
  columnWidths.fill(kDefaultColumnWidth);
  // The note is cut to kCreationNoteMax characters, so the words after the date may be shortened.
  creationNote = CutToChars(DateTimeText(created) + " Создание набора данных", kCreationNoteMax);
}

void TDatasetBasic::RecordFileFacts(const std::string& path, int fd) {
  // An open descriptor is preferred to the path. If no identity is found, FileFacts fills the size
  // and time from the path instead.
  fileIdentity = fd >= 0 ? IdentityOfOpen(fd) : IdentityOf(path);
  if (fileIdentity) {
    fileSize = fileIdentity->size;
    fileTime = LocalDateTime(fileIdentity->modifiedSeconds, fileIdentity->modifiedNanoseconds);
  } else {
    FileFacts(path, fileSize, fileTime);
  }
}

// For example, an SPC dataset not in a database gives 1+0 = 1, and an MSA dataset in a database
// gives 3+1 = 4.
int TDatasetBasic::TypeCode() const { return (kind == DatasetKind::Spc ? 1 : 3) + (inDatabase ? 1 : 0); }

bool TDatasetBasic::IsExample() const { return (accessFlags & access_flag::kExample) != 0; }

void TDatasetBasic::SetNewIdentifier() {
  id = NewIdentifier();
  accessFlags &= ~access_flag::kExample;
}

void TDatasetBasic::Touch() { changedAt = Now(); }

std::string TDatasetBasic::LogDetails() const {
  std::string text;
  if (isNew) text += ", new dataset";
  // The owner is named only when a password hash is set.
  if (passwordHash != 0) text += ", secured by \"" + responsible + "\"";
  return text;
}

void TDatasetBasic::MarkSaved() {
  savedAt = Now();
  isNew = false;
}

}  // namespace mv
