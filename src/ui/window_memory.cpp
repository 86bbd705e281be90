/*
 * Connects windows to what Session() remembers: each dialog's geometry with one column width,
 * per-kind table column widths, and the level unit. A table follows the user's width changes
 * through its header's sectionResized signal. A dynamic property on the view works as a freeze
 * switch that stops widths being kept while code, not the user, lays the columns out.
 */
#include "ui/window_memory.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QRect>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include <string>

#include "ui/analysis_settings.h"

namespace mv::ui {
namespace {

// Name of the dynamic property holding the frozen flag; an unset property reads as false, so a
// view is unfrozen until frozen.
constexpr const char* kFrozen = "mvColumnWidthsFrozen";

}  // namespace

LevelUnit LevelUnitSetting() { return Session().LevelUnitSetting(); }

int RestoreDialogPlace(QWidget& dialog, DialogPlace which, QSize defaultSize) {
  const std::optional<DialogGeometry> place = Session().DialogPlaceOf(which);
  if (!place) {
    dialog.resize(defaultSize);
    return 0;
  }
  // The stored rectangle is applied as it is; the remembered column width goes back to the caller,
  // who applies it.
  dialog.setGeometry(QRect(place->left, place->top, place->width, place->height));
  return place->columnWidth;
}

void KeepDialogPlace(const QWidget& dialog, DialogPlace which, int columnWidth) {
  const QRect g = dialog.geometry();
  Session().KeepDialogPlace(which, {g.x(), g.y(), g.width(), g.height(), columnWidth});
}

std::array<int, window_places::kWidthsPerSet> RememberedColumnWidths(TableWidths which) {
  return Session().ColumnWidths(which);
}

void KeepColumnWidths(TableWidths which, std::span<const int> widths) {
  Session().KeepColumnWidths(which, widths);
}

void FreezeColumnWidths(QTableView& view, bool frozen) { view.setProperty(kFrozen, frozen); }

void FollowColumnWidths(QTableView& view, TableWidths which) {
  QTableView* table = &view;
  QObject::connect(view.horizontalHeader(), &QHeaderView::sectionResized, table, [table, which](int column, int, int size) {
    // The table is the connection's context object, so the lambda stops being called once the
    // table is destroyed.
    if (table->property(kFrozen).toBool() || !table->model()) return;
    // The last column stretches with the view, so its width is never kept: with 4 columns, a
    // resize of column 3 stops here.
    if (column + 1 >= table->model()->columnCount()) return;
    if (static_cast<std::size_t>(column) >= window_places::kWidthsPerSet) return;
    // The whole set is read, one slot replaced and the set written back, so the other columns'
    // remembered widths stay as they were.
    auto widths = RememberedColumnWidths(which);
    widths[static_cast<std::size_t>(column)] = size;
    KeepColumnWidths(which, widths);
  });
}

void ApplyColumnWidths(QTableView& view, TableWidths which) {
  const auto remembered = RememberedColumnWidths(which);
  const int columns = view.model() ? view.model()->columnCount() : 0;
  const bool wasFrozen = view.property(kFrozen).toBool();
  // setColumnWidth and resizeColumnToContents emit sectionResized; without the freeze, the slot in
  // FollowColumnWidths would keep these widths as if the user had set them. Restoring wasFrozen
  // afterwards keeps a caller's own freeze.
  FreezeColumnWidths(view, true);
  for (int c = 0; c < columns; ++c) {
    const int width = static_cast<std::size_t>(c) < remembered.size() ? remembered[static_cast<std::size_t>(c)] : 0;
    // A remembered 0 and the last column both fit their contents: remembered {120, 0, 80} over 3
    // columns sets column 0 to 120 and fits columns 1 and 2.
    if (width > 0 && c + 1 < columns) {
      view.setColumnWidth(c, width);
    } else {
      view.resizeColumnToContents(c);
    }
  }
  FreezeColumnWidths(view, wasFrozen);
}

}  // namespace mv::ui
