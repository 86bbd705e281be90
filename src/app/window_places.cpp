/*
 * Reads and writes the remembered dialog places and table column widths inside the fixed-size
 * configuration areas laid out in the header. Each dialog record is decoded field by field at
 * fixed offsets and returned only when Plausible accepts it. A write refuses an implausible place
 * and builds the whole record in a zeroed buffer before copying it in, so the two reserved bytes
 * are always written as zeros. Column widths are 16-bit values, two bytes each, and a width
 * outside the column range reads and writes as 0.
 */
#include "app/window_places.h"

#include <algorithm>
#include <string>

#include "core/byte_order.h"

namespace mv {
namespace {

using namespace window_places;

constexpr std::size_t kLeft = 0;
constexpr std::size_t kTop = 4;
constexpr std::size_t kWidth = 8;
constexpr std::size_t kHeight = 12;
constexpr std::size_t kColumn = 16;
// The first column width is an i16 followed by two reserved bytes, so the record ends exactly at
// kDialogRecord (16 + 2 + 2 = 20).
static_assert(kColumn + 2 + 2 == kDialogRecord);

// An all-zero record fails because width and height must be at least kMinSize. A columnWidth of 0
// passes as "none kept".
bool Plausible(const DialogGeometry& g) {
  const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
  return within(g.left, -kMaxCoordinate, kMaxCoordinate) && within(g.top, -kMaxCoordinate, kMaxCoordinate) &&
         within(g.width, kMinSize, kMaxSize) && within(g.height, kMinSize, kMaxSize) &&
         (g.columnWidth == 0 || within(g.columnWidth, kMinColumnWidth, kMaxColumnWidth));
}

// A stored width outside kMinColumnWidth..kMaxColumnWidth becomes 0. For example, 3 gives 0 and
// 120 gives 120.
int Width(int stored) { return stored >= kMinColumnWidth && stored <= kMaxColumnWidth ? stored : 0; }

}  // namespace

std::optional<DialogGeometry> ReadDialogPlace(std::string_view area, DialogPlace which) {
  const auto index = static_cast<std::size_t>(which);
  if (area.size() != kDialogArea || index >= kDialogRecords) return std::nullopt;
  // Record n starts at n * 20, so ReportKind (1) covers bytes 20..39.
  const std::string_view r = area.substr(index * kDialogRecord, kDialogRecord);
  DialogGeometry g;
  g.left = GetI32(r, kLeft);
  g.top = GetI32(r, kTop);
  g.width = GetI32(r, kWidth);
  g.height = GetI32(r, kHeight);
  g.columnWidth = GetI16(r, kColumn);
  if (!Plausible(g)) return std::nullopt;
  return g;
}

bool WriteDialogPlace(std::span<char> area, DialogPlace which, const DialogGeometry& place) {
  const auto index = static_cast<std::size_t>(which);
  if (area.size() != kDialogArea || index >= kDialogRecords || !Plausible(place)) return false;
  std::string r(kDialogRecord, '\0');
  PutI32(r, kLeft, place.left);
  PutI32(r, kTop, place.top);
  PutI32(r, kWidth, place.width);
  PutI32(r, kHeight, place.height);
  // The cast keeps the value because Plausible has already limited columnWidth to 0 or at most
  // kMaxColumnWidth.
  PutI16(r, kColumn, static_cast<std::int16_t>(place.columnWidth));
  std::copy(r.begin(), r.end(), area.begin() + static_cast<std::ptrdiff_t>(index * kDialogRecord));
  return true;
}

std::array<int, kWidthsPerSet> ReadColumnWidths(std::string_view area, TableWidths which) {
  std::array<int, kWidthsPerSet> widths{};
  const auto set = static_cast<std::size_t>(which);
  if (area.size() != kWidthArea || set >= kWidthSets) return widths;
  // Width i of set s sits at byte (s * 32 + i) * 2. For example, width 0 of set 1 is at byte 64.
  for (std::size_t i = 0; i < kWidthsPerSet; ++i) widths[i] = Width(GetI16(area, (set * kWidthsPerSet + i) * 2));
  return widths;
}

bool WriteColumnWidths(std::span<char> area, TableWidths which, std::span<const int> widths) {
  const auto set = static_cast<std::size_t>(which);
  if (area.size() != kWidthArea || set >= kWidthSets) return false;
  std::string r(kWidthsPerSet * 2, '\0');
  // Widths past the end of a shorter span stay 0 in r, so they clear the rest of the set. Widths
  // beyond the 32nd are ignored.
  for (std::size_t i = 0; i < kWidthsPerSet && i < widths.size(); ++i) {
    PutI16(r, i * 2, static_cast<std::int16_t>(Width(widths[i])));
  }
  std::copy(r.begin(), r.end(), area.begin() + static_cast<std::ptrdiff_t>(set * kWidthsPerSet * 2));
  return true;
}

}  // namespace mv
