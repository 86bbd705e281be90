#pragma once
// A polyline of many points drawn with a wide pen on a raster device in time linear in its
// points, to the same pixels as one drawPolyline call.

#include <QPainter>
#include <QPolygonF>

namespace mv::render {

// Draws `points` with the painter's pen and no brush. The raster engine fills the outline of a
// wide (non-cosmetic) line band by band, walking the whole outline for each band, so one call
// costs far more than linear in the points (a 250-point chart line with antialiasing took ten
// times a 1000-point one without). A line whose x never decreases is drawn in pieces instead:
// each piece owns a run of pixel columns (the clip), and carries every segment whose stroke can
// reach those columns, cut where the cut's caps stay clear of them, so every pixel is covered
// exactly as by the whole outline and blended once. Other devices, pens, transforms or clips
// get the single call.
void DrawPolyline(QPainter& painter, const QPolygonF& points);

}  // namespace mv::render
