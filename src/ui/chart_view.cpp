/*
 * A widget that draws the one or two charts of a ChartWindowLogic and turns mouse and keyboard
 * input into the choice of a chart point. paintEvent stores the layout returned by Paint in
 * m_layout. HitAt maps positions through that stored layout, so hit-testing always reflects the
 * last paint. Choices go through the logic's Choose and MoveChosen, after which the view repaints
 * and emits ChosenChanged, StatusText or InformationAsked.
 */
#include "ui/chart_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "analysis/chart_texts.h"
#include "render/time_weighted_painter.h"
#include "ui/analysis_settings.h"
#include "ui/settings_window.h"
#include "ui/ui_text.h"

namespace mv::ui {

// Without a chart for `number`, only the window-wide chart options are carried. chosenPoint is set
// only when marking is wanted and the logic's chosen chart is this one.
render::ChartPaintOptions ChartPaintOptionsOf(const ChartWindowLogic& logic, int number, bool markChosen,
                                              bool monochrome) {
  const TChart* chart = logic.Chart(number);
  render::ChartPaintOptions o;
  if (chart != nullptr) {
    o = render::ChartPaintOptionsFor(*chart, logic.Options());
  } else {
    o.chart = logic.Options();
  }
  o.style.font = GraphicsFontSetting();
  o.style.monochrome = monochrome;
  if (chart != nullptr && markChosen && logic.Chosen().chart == number) o.chosenPoint = logic.Chosen().index;
  return o;
}

ChartView::ChartView(ChartWindowLogic& logic, QWidget* parent) : QWidget(parent), m_logic(logic) {
  setObjectName("chartView");
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(400, 300);
}

render::ChartPairLayout ChartView::Paint(QPainter& painter, const QRectF& area, const ChartWindowLogic& logic,
                                         bool markChosen, const std::string& caption, bool monochrome) {
  render::ChartPairLayout layout;
  const TChart* upper = logic.Chart(1);
  // Without an upper chart, a centred message is drawn and an empty layout is returned.
  if (upper == nullptr) {
    painter.save();
    painter.setFont(QFontOf(GraphicsFontSetting()));
    painter.drawText(area, Qt::AlignCenter, ToQ(kNoDisplayableParameters));
    painter.restore();
    return layout;
  }
  // A time-weighted chart takes precedence over the ordinary pair. Chosen index 0 means no point
  // is marked.
  if (const TimeWeightedChart* weighted = logic.WeightedChart()) {
    render::PaintStyle style;
    style.font = GraphicsFontSetting();
    style.monochrome = monochrome;
    const std::uint32_t chosen = markChosen && logic.Chosen().chart == 1 ? logic.Chosen().index : 0;
    render::PaintTimeWeightedChart(painter, area, caption, *weighted,
                                   weighted->settingsText, style, chosen,
                                   &layout);
    return layout;
  }
  // The lower chart may be null. Each of the two charts gets its own paint options.
  render::PaintChartPair(painter, area, caption, *upper, logic.Chart(2),
                         ChartPaintOptionsOf(logic, 1, markChosen, monochrome),
                         ChartPaintOptionsOf(logic, 2, markChosen, monochrome), &layout);
  return layout;
}

ChartView::Hit ChartView::HitAt(const QPoint& at) const {
  const QPointF p(at);
  // A time-weighted chart plots its own statistic: the entry is the one whose column is under
  // the mouse.
  if (m_logic.WeightedChart() != nullptr) {
    const render::ChartLayout& lay = m_layout.upper;
    // Inside the plot the entry comes from the x position alone. Elsewhere in the chart rectangle
    // the hit has index 0, and outside it is empty.
    if (lay.plot.contains(p)) return {1, lay.entries.EntryAt(p.x()), false};
    return lay.rect.contains(p) ? Hit{1, 0, false} : Hit{};
  }
  for (int n = 1; n <= 2; ++n) {
    const render::ChartLayout& lay = n == 1 ? m_layout.upper : m_layout.lower;
    const TChart* chart = m_logic.Chart(n);
    if (chart == nullptr || lay.rect.isEmpty()) continue;
    // The criteria area is tested before points, so a point drawn over it is not reported.
    if (lay.criteria.contains(p)) return {n, 0, true};
    // PointAt returning 0 means no point, so the hit falls through to the whole-rectangle test.
    if (const std::uint32_t index = lay.PointAt(*chart, p)) return {n, index, false};
    if (lay.rect.contains(p)) return {n, 0, false};
  }
  return {};
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_layout = Paint(painter, QRectF(rect()), m_logic, true);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  const Hit hit = HitAt(event->position().toPoint());
  // Over the criteria area the status shows the criteria text. Otherwise it shows the point text,
  // or an empty string when no point is under the mouse.
  if (hit.criteria) return Q_EMIT StatusText(ToQ(m_logic.CriteriaText(hit.chart)));
  Q_EMIT StatusText(hit.index ? ToQ(m_logic.MouseText(hit.chart, hit.index)) : QString());
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  const Hit hit = HitAt(event->position().toPoint());
  // Repaint and ChosenChanged happen only when Choose reports success.
  if (hit.index && m_logic.Choose(hit.chart, hit.index)) {
    update();
    Q_EMIT ChosenChanged();
  }
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The press is handled first, so information is asked about the point just clicked. With nothing
  // chosen, nothing is asked.
  mousePressEvent(event);
  if (m_logic.Chosen().index) Q_EMIT InformationAsked();
}

void ChartView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      m_logic.MoveChosen(event->key() == Qt::Key_Left ? -1 : +1);
      break;
    case Qt::Key_Home:
      m_logic.MoveChosen(-1000000);
      break;
    case Qt::Key_End:
      m_logic.MoveChosen(+1000000);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down: {  // to the same entry of the other chart
      const int other = m_logic.Chosen().chart == 1 ? 2 : 1;
      // The max with 1 picks entry 1 when nothing is chosen. When the chosen chart is not 1, chart
      // 1 is the target. If Choose fails, the view neither repaints nor signals.
      if (!m_logic.Choose(other, std::max<std::uint32_t>(1, m_logic.Chosen().index))) return;
      break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (m_logic.Chosen().index) Q_EMIT InformationAsked();
      // Enter neither repaints nor changes the choice.
      return;
    default:
      // Other keys go to QWidget, so the parent still receives keys this view does not use.
      QWidget::keyPressEvent(event);
      return;
  }
  // Left, Right, Home, End and a successful Up or Down all reach this point. The view repaints and
  // signals even if MoveChosen left the choice where it was.
  update();
  Q_EMIT ChosenChanged();
  if (m_logic.Chosen().index) {
    Q_EMIT StatusText(ToQ(m_logic.MouseText(m_logic.Chosen().chart, m_logic.Chosen().index)));
  }
}

}  // namespace mv::ui
