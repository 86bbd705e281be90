#include "ui/window_memory.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QRect>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include <string>

#include "app/config_file.h"

namespace mv::ui {
namespace {

constexpr const char* kFrozen = "mvColumnWidthsFrozen";

ConfigFile*& Configuration() {
  static ConfigFile* config = nullptr;
  return config;
}

// The areas of this run when there is no configuration: the same layout, never saved.
std::span<char> Area(OwnedArea area) {
  if (ConfigFile* config = Configuration()) return config->MutableArea(area);
  static std::string places(window_places::kDialogArea, '\0');
  static std::string widths(window_places::kWidthArea, '\0');
  return area == OwnedArea::kDialogPositions ? std::span<char>(places) : std::span<char>(widths);
}

std::string_view View(std::span<char> area) { return {area.data(), area.size()}; }

}  // namespace

void UseRunConfiguration(ConfigFile* config) { Configuration() = config; }
ConfigFile* RunConfiguration() { return Configuration(); }

LevelUnit LevelUnitSetting() {
  const std::uint8_t unit = Configuration() ? Configuration()->levelUnit : 0;
  return unit <= 2 ? static_cast<LevelUnit>(unit) : LevelUnit::Auto;
}

int RestoreDialogPlace(QWidget& dialog, DialogPlace which, QSize defaultSize) {
  const std::optional<DialogGeometry> place = ReadDialogPlace(View(Area(OwnedArea::kDialogPositions)), which);
  if (!place) {
    dialog.resize(defaultSize);
    return 0;
  }
  dialog.setGeometry(QRect(place->left, place->top, place->width, place->height));
  return place->columnWidth;
}

void KeepDialogPlace(const QWidget& dialog, DialogPlace which, int columnWidth) {
  const QRect g = dialog.geometry();
  WriteDialogPlace(Area(OwnedArea::kDialogPositions), which, {g.x(), g.y(), g.width(), g.height(), columnWidth});
}

std::array<int, window_places::kWidthsPerSet> RememberedColumnWidths(TableWidths which) {
  return ReadColumnWidths(View(Area(OwnedArea::kColumnWidths)), which);
}

void KeepColumnWidths(TableWidths which, std::span<const int> widths) {
  WriteColumnWidths(Area(OwnedArea::kColumnWidths), which, widths);
}

void FreezeColumnWidths(QTableView& view, bool frozen) { view.setProperty(kFrozen, frozen); }

void FollowColumnWidths(QTableView& view, TableWidths which) {
  QTableView* table = &view;
  QObject::connect(view.horizontalHeader(), &QHeaderView::sectionResized, table, [table, which](int column, int, int size) {
    if (table->property(kFrozen).toBool() || !table->model()) return;
    if (column + 1 >= table->model()->columnCount()) return;
    if (static_cast<std::size_t>(column) >= window_places::kWidthsPerSet) return;
    auto widths = RememberedColumnWidths(which);
    widths[static_cast<std::size_t>(column)] = size;
    KeepColumnWidths(which, widths);
  });
}

void ApplyColumnWidths(QTableView& view, TableWidths which) {
  const auto remembered = RememberedColumnWidths(which);
  const int columns = view.model() ? view.model()->columnCount() : 0;
  const bool wasFrozen = view.property(kFrozen).toBool();
  FreezeColumnWidths(view, true);
  for (int c = 0; c < columns; ++c) {
    const int width = static_cast<std::size_t>(c) < remembered.size() ? remembered[static_cast<std::size_t>(c)] : 0;
    if (width > 0 && c + 1 < columns) {
      view.setColumnWidth(c, width);
    } else {
      view.resizeColumnToContents(c);
    }
  }
  FreezeColumnWidths(view, wasFrozen);
}

}  // namespace mv::ui
