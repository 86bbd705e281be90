#pragma once
// What the configuration remembers of windows between runs: the places of dialog windows (the
// dialog-positions area) and the column widths of the tables (the column-widths area).
//
//   dialog positions (500 bytes): 25 records of 20 bytes, one per dialog (DialogPlace):
//     0 left (i32)  4 top (i32)  8 width (i32)  12 height (i32)  16 first column width (i16)
//     18 reserved (2)
//   column widths (400 bytes): 6 sets of 32 widths (i16), one set per table (TableWidths);
//     16 bytes reserved at the end
//
// A record of zeros, or one with values no window could have, is "nothing remembered".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mv {

enum class DialogPlace : std::uint8_t {
  Metasymbols = 0,  // the metasymbol choice
  ReportKind = 1,   // the report kind editor
};

struct DialogGeometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int columnWidth = 0;  // the first column's width; 0 when the dialog keeps none
  bool operator==(const DialogGeometry&) const = default;
};

namespace window_places {
inline constexpr std::size_t kDialogRecord = 20;
inline constexpr std::size_t kDialogRecords = 25;
inline constexpr std::size_t kDialogArea = 500;
static_assert(kDialogRecord * kDialogRecords == kDialogArea);
inline constexpr std::size_t kWidthsPerSet = 32;
inline constexpr std::size_t kWidthSets = 6;
inline constexpr std::size_t kWidthArea = 400;
static_assert(kWidthSets * kWidthsPerSet * 2 + 16 == kWidthArea);
// Coordinates and sizes a window may have (virtual desktops reach far, but not this far).
inline constexpr int kMaxCoordinate = 100000;
inline constexpr int kMaxSize = 20000;
inline constexpr int kMinSize = 40;
inline constexpr int kMinColumnWidth = 5;
inline constexpr int kMaxColumnWidth = 2000;
}  // namespace window_places

// The remembered place of a dialog; nothing when none is remembered or it cannot be a window's.
std::optional<DialogGeometry> ReadDialogPlace(std::string_view area, DialogPlace which);
// Stores the place; false (nothing stored) for a place no window could have or an area of
// another size.
bool WriteDialogPlace(std::span<char> area, DialogPlace which, const DialogGeometry& place);

enum class TableWidths : std::uint8_t {
  DatasetVarParameters = 0,  // the dataset window's tables, one per data kind
  DatasetVarBlocks = 1,
  DatasetAttrParameters = 2,
  DatasetAttrBlocks = 3,
};

// The remembered widths of a table's columns, 0 where none is remembered (or the stored one is
// not a width a column may have).
std::array<int, window_places::kWidthsPerSet> ReadColumnWidths(std::string_view area, TableWidths which);
// Stores the widths of the first columns (at most kWidthsPerSet); a width out of range is
// stored as 0, nothing remembered. False for an area of another size.
bool WriteColumnWidths(std::span<char> area, TableWidths which, std::span<const int> widths);

}  // namespace mv
