/*
 * Draws a correlation scatter diagram with its caption into an offscreen image and saves it to a
 * file.
 */
#include "cli/correlation_picture.h"

#include <QPainter>

#include "cli/offscreen_qt.h"
#include "render/picture.h"
#include "render/scatter_painter.h"

namespace mv::cli {

bool DrawCorrelationPicture(const ScatterDiagram& diagram, const std::string& caption, int width, int height,
                            const std::string& path, std::string& error) {
  // Held until the function returns, so the toolkit stays up while painting and saving.
  const auto qt = StartOffscreenQt();
  QImage image = render::BlankPicture(width, height);
  {
    QPainter painter(&image);
    render::PaintScatter(painter, QRectF(0, 0, width, height), diagram, render::PaintStyle{}, caption);
  }
  return render::SavePicture(image, path, error);
}

}  // namespace mv::cli
