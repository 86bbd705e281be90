#pragma once
// The windows' side of what the session (ui::Session()) remembers for them: the unit of
// nonconformity levels, and the places of dialogs and the column widths of tables, which a
// session bound to a run keeps in its configuration (app/window_places.h) and so between runs.

#include <QSize>

#include <array>
#include <span>

#include "analysis/capability.h"
#include "app/window_places.h"

class QTableView;
class QWidget;

namespace mv::ui {

// The configuration's unit of the nonconformity levels in chart and histogram windows.
LevelUnit LevelUnitSetting();

// Puts the dialog where it was last (its size too), else gives it `defaultSize`. The first
// column's width remembered with it, 0 when none.
int RestoreDialogPlace(QWidget& dialog, DialogPlace which, QSize defaultSize);
// Remembers where the dialog is, with its first column's width (0: none).
void KeepDialogPlace(const QWidget& dialog, DialogPlace which, int columnWidth = 0);

// The remembered widths of a table's columns, 0 where none is remembered.
std::array<int, window_places::kWidthsPerSet> RememberedColumnWidths(TableWidths which);
void KeepColumnWidths(TableWidths which, std::span<const int> widths);

// A list whose column widths are remembered: a width the user gives a column (the last one
// stretches with the view) is kept for every list of its kind. ApplyColumnWidths gives the
// columns their remembered widths and fits the others to their contents; while a list is
// frozen (a model reset lays it out anew, a closing window empties it) no width is kept.
void FollowColumnWidths(QTableView& view, TableWidths which);
void ApplyColumnWidths(QTableView& view, TableWidths which);
void FreezeColumnWidths(QTableView& view, bool frozen);

}  // namespace mv::ui
