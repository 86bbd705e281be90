#include "render/report_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_error.h"
#include "core/file_routines.h"
#include "render/report_table_pages.h"
#include "reports/report_document.h"

namespace mv::render {
namespace {

// The smallest point size a table's text is shrunk to; a table that does not fit even so
// shrinks with the whole page.
constexpr double kSmallestTablePoints = 5.0;

// The longest paragraph laid out as one: a longer one is split into paragraphs of at most
// this many characters (at a blank where there is one near the end), shown as one text. The
// toolkit lays out and draws a paragraph as a whole, for every page it touches, so the split
// keeps printing linear in the text's length.
constexpr int kParagraphChars = 2000;

bool IsBreakAfter(QChar c) { return c.isSpace() || c == QChar(0x200B); }

void SplitLongParagraphs(QTextDocument& document) {
  // Where each long paragraph is cut (document positions), found before anything changes.
  std::vector<std::vector<int>> cuts;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.length() <= kParagraphChars) continue;
    const QString text = block.text();
    std::vector<int> at;
    for (qsizetype start = 0; text.size() - start > kParagraphChars;) {
      qsizetype cut = start + kParagraphChars;
      qsizetype k = cut - 1;
      while (k > start + kParagraphChars / 2 && !IsBreakAfter(text[k])) --k;
      if (k > start + kParagraphChars / 2) cut = k + 1;
      if (text[cut].isLowSurrogate()) --cut;
      at.push_back(block.position() + static_cast<int>(cut));
      start = cut;
    }
    cuts.push_back(std::move(at));
  }
  if (cuts.empty()) return;
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  // From the end, so the positions found stay right.
  for (auto block = cuts.rbegin(); block != cuts.rend(); ++block) {
    cursor.setPosition(block->front());
    QTextBlockFormat format = cursor.blockFormat();
    const double bottom = format.bottomMargin();
    format.clearProperty(QTextFormat::ObjectIndex);  // not a new list item
    format.setTopMargin(0);
    format.setTextIndent(0);
    for (auto at = block->rbegin(); at != block->rend(); ++at) {
      format.setBottomMargin(at == block->rbegin() ? bottom : 0);
      cursor.setPosition(*at);
      cursor.insertBlock(format, cursor.charFormat());
    }
    cursor.setPosition(block->front() - 1);
    QTextBlockFormat first;
    first.setBottomMargin(0);
    cursor.mergeBlockFormat(first);
  }
  cursor.endEditBlock();
}

// The size a picture takes in the layout (its own, or the one its attributes give).
QSizeF PictureSize(QTextDocument& document, int position, const QTextImageFormat& format) {
  QTextObjectInterface* handler = document.documentLayout()->handlerForObject(QTextFormat::ImageObject);
  return handler != nullptr ? handler->intrinsicSize(&document, position, format) : QSizeF();
}

// Gives every fragment in [from, to) the format `change` makes of it (a picture's format when
// it is one).
template <typename Change>
void ChangeFragments(QTextDocument& document, int from, int to, Change change) {
  std::vector<std::pair<QTextFragment, QTextCharFormat>> changes;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.position() < from || fragment.position() >= to) continue;
      QTextCharFormat format = fragment.charFormat();
      if (change(fragment, format)) changes.emplace_back(fragment, format);
    }
  }
  if (changes.empty()) return;
  // One edit: the layout hears of it once, at the end.
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (const auto& [fragment, format] : changes) {
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
  cursor.endEditBlock();
}

// The picture's format scaled by `factor`, proportions kept.
void ScalePicture(QTextDocument& document, int position, QTextCharFormat& format, double factor) {
  QTextImageFormat picture = format.toImageFormat();
  const QSizeF size = PictureSize(document, position, picture);
  picture.setWidth(size.width() * factor);
  picture.setHeight(size.height() * factor);
  format = picture;
}

// Pictures no wider than the space their paragraph has on the page (a table's cell is seen
// to with its table) and no taller than the page.
void FitPictures(QTextDocument& document, const QSizeF& body) {
  ChangeFragments(document, 0, document.characterCount(), [&](const QTextFragment& fragment, QTextCharFormat& format) {
    if (!format.isImageFormat()) return false;
    const QSizeF size = PictureSize(document, fragment.position(), format.toImageFormat());
    if (size.isEmpty()) return false;
    const QTextBlock block = document.findBlock(fragment.position());
    double width = body.width();
    if (QTextCursor(block).currentFrame() == document.rootFrame()) {
      const QTextBlockFormat paragraph = block.blockFormat();
      width -= paragraph.leftMargin() + paragraph.rightMargin() + paragraph.indent() * document.indentWidth() +
               std::max(0.0, paragraph.textIndent());
    }
    const double factor = std::min({1.0, width / size.width(), body.height() / size.height()});
    if (factor >= 1.0 || factor <= 0.0) return false;
    ScalePicture(document, fragment.position(), format, factor);
    return true;
  });
}

// The text and pictures of [from, to) at `factor` of their size.
void ShrinkRange(QTextDocument& document, int from, int to, double factor) {
  const double defaultPoints = document.defaultFont().pointSizeF();
  ChangeFragments(document, from, to, [&](const QTextFragment& fragment, QTextCharFormat& format) {
    if (format.isImageFormat()) {
      ScalePicture(document, fragment.position(), format, factor);
    } else if (format.hasProperty(QTextFormat::FontPixelSize)) {
      const int pixels = format.intProperty(QTextFormat::FontPixelSize);
      format.setProperty(QTextFormat::FontPixelSize, std::max(1, static_cast<int>(pixels * factor)));
    } else {
      const double points = format.fontPointSize() > 0 ? format.fontPointSize() : defaultPoints;
      format.setFontPointSize(std::max(kSmallestTablePoints, points * factor));
    }
    return true;
  });
}

// Tables wider than the page get smaller text (and pictures) until they fit: all of them in one
// round, so the document is laid out a few times whatever the number of tables.
void FitTables(QTextDocument& document, double right) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  for (int round = 0; round < 4; ++round) {
    std::vector<std::pair<QTextTable*, double>> wide;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
      auto* table = qobject_cast<QTextTable*>(frame);
      if (table == nullptr) continue;
      const QRectF box = layout->frameBoundingRect(table);
      if (box.right() <= right + 0.5 || box.width() <= 0) continue;
      wide.emplace_back(table, std::max(0.1, (right - box.left()) / box.width() * 0.98));
    }
    if (wide.empty()) break;
    for (const auto& [table, factor] : wide) ShrinkRange(document, table->firstPosition(), table->lastPosition(), factor);
  }
}

void SetBoundedHtml(QTextDocument& document, const std::string& bounded, const std::string& documentPath) {
  // The document's own resource lookup goes by the base URL; the copy the toolkit lays out
  // for printing goes by the document URL. Both point at the file, so both find its pictures.
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(documentPath));
  document.setBaseUrl(url);
  document.setMetaInformation(QTextDocument::DocumentUrl, url.toString());
  // The reports ask for their page breaks in a print rule, which the toolkit's rich text
  // leaves out (it applies rules for the screen); the same rule for every medium brings them
  // in. The screen shows no pages, so nothing changes there.
  document.setDefaultStyleSheet(QString::fromUtf8(kReportDefaultStyleSheet));
  document.setHtml(QString::fromStdString(bounded));
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  SplitLongParagraphs(document);
  document.setUndoRedoEnabled(undo);
}

// Where the laid-out document's content ends (its units, from the top of its first page).
double ContentBottom(const QTextDocument& document) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  double bottom = document.documentMargin();
  const QTextBlock last = document.lastBlock();
  if (last.isValid() && (last.length() > 1 || last.previous().isValid())) {
    bottom = std::max(bottom, layout->blockBoundingRect(last).bottom());
  }
  for (QTextFrame* frame : document.rootFrame()->childFrames()) bottom = std::max(bottom, layout->frameBoundingRect(frame).bottom());
  return bottom;
}

// Page `index` of the paginated document, as the toolkit prints it.
void DrawDocumentPage(QPainter& painter, const QTextDocument& document, int index) {
  const QSizeF page = document.pageSize();
  painter.save();
  painter.translate(0, -index * page.height());
  const QRectF view(0, index * page.height(), page.width(), page.height());
  painter.setClipRect(view);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = view;
  context.palette.setColor(QPalette::Text, Qt::black);
  document.documentLayout()->draw(&painter, context);
  painter.restore();
}

}  // namespace

QSizeF FitReportToPage(QTextDocument& document, const QSizeF& page) {
  // Words break only between words: a number or a word never splits (over-long runs carry
  // places to break from BoundForLayout).
  document.setUndoRedoEnabled(false);
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  document.setDefaultTextOption(option);
  document.setPageSize(page);
  const double margin = document.documentMargin();
  const QSizeF body(page.width() - 2 * margin, page.height() - 2 * margin);
  FitPictures(document, body);
  FitTables(document, page.width() - margin);
  // Whatever is still wider: the whole page shrinks with it.
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  double wide = layout->documentSize().width();
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    wide = std::max(wide, layout->frameBoundingRect(frame).right() + margin);
  }
  if (wide > page.width() + 0.5) document.setPageSize(page * (wide / page.width()));
  return document.pageSize();
}

void SetReportHtml(QTextDocument& document, const QString& html, const std::string& documentPath) {
  SetBoundedHtml(document, BoundForLayout(html.toStdString()), documentPath);
}

int PrintReport(const QTextDocument& document, QPagedPaintDevice& device) {
  // A copy laid out on the device's page at the screen's scale: the page the user chose, no
  // margins or page numbers of the toolkit's own added, and the shown document left alone.
  // QTextDocument::clone shares the resources already loaded and keeps the URLs.
  const std::unique_ptr<QTextDocument> copy(document.clone());
  const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const double toScreen = 96.0 / device.logicalDpiX();
  FitReportToPage(*copy, QSizeF(page.width() * toScreen, page.height() * toScreen));
  copy->print(&device);
  return copy->pageCount();
}

struct ReportPrintJob::Parts {
  std::string bounded;
  std::string path;
  std::vector<HtmlTable> tables;
  // The document's parts around the tables (tables.size() + 1); an empty part is left out.
  std::vector<std::unique_ptr<QTextDocument>> documents;
  std::vector<bool> used;
  std::vector<std::unique_ptr<QTextDocument>> probes;
  std::vector<std::vector<std::size_t>> probeRows;
  // The whole document, when it has no large table (or its tables cannot be measured).
  std::unique_ptr<QTextDocument> whole;
};

ReportPrintJob::ReportPrintJob(const QString& html, const std::string& documentPath) : m_parts(std::make_unique<Parts>()) {
  Parts& p = *m_parts;
  p.bounded = BoundForLayout(html.toStdString());
  p.path = documentPath;
  p.tables = FindLargeTables(p.bounded);
  if (p.tables.empty()) {
    p.whole = std::make_unique<QTextDocument>();
    SetBoundedHtml(*p.whole, p.bounded, p.path);
    return;
  }
  const std::string_view text = p.bounded;
  const std::string head(text.substr(0, ReportBodyStart(text)));
  constexpr std::string_view kEnd = "</body></html>";
  std::size_t from = 0;
  for (std::size_t k = 0; k <= p.tables.size(); ++k) {
    std::string part = k == 0 ? std::string() : head;
    const std::size_t to = k < p.tables.size() ? p.tables[k].begin : text.size();
    part.append(text.substr(from, to - from));
    if (k < p.tables.size()) {
      part.append(kEnd);
      from = p.tables[k].end;
    }
    auto document = std::make_unique<QTextDocument>();
    SetBoundedHtml(*document, part, p.path);
    p.used.push_back(k == 0 || !document->isEmpty());
    p.documents.push_back(std::move(document));
  }
  for (const HtmlTable& table : p.tables) {
    std::vector<std::size_t> rows;
    auto probe = std::make_unique<QTextDocument>();
    SetBoundedHtml(*probe, TableProbeHtml(text, head, table, rows), p.path);
    p.probes.push_back(std::move(probe));
    p.probeRows.push_back(std::move(rows));
  }
}

ReportPrintJob::~ReportPrintJob() = default;

QString ReportPrintJob::Title() const {
  const QTextDocument& document = m_parts->whole ? *m_parts->whole : *m_parts->documents.front();
  return document.metaInformation(QTextDocument::DocumentTitle);
}

int ReportPrintJob::Print(QPagedPaintDevice& device) {
  Parts& p = *m_parts;
  if (p.whole) return PrintReport(*p.whole, device);
  const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const double toScreen = 96.0 / device.logicalDpiX();
  const QSizeF page(paint.width() * toScreen, paint.height() * toScreen);
  // One page size for every part: the widest part's.
  std::vector<QTextDocument*> all;
  for (std::size_t k = 0; k < p.documents.size(); ++k) {
    if (p.used[k]) all.push_back(p.documents[k].get());
  }
  for (const auto& probe : p.probes) all.push_back(probe.get());
  QSizeF common = page;
  for (QTextDocument* document : all) {
    const QSizeF size = FitReportToPage(*document, page);
    if (size.width() > common.width()) common = size;
  }
  for (QTextDocument* document : all) {
    if (document->pageSize() != common) document->setPageSize(common);
  }
  std::vector<TablePages> tables(p.tables.size());
  for (std::size_t k = 0; k < tables.size(); ++k) {
    if (!tables[k].Measure(p.tables[k], *p.probes[k], p.probeRows[k])) {
      p.whole = std::make_unique<QTextDocument>();
      SetBoundedHtml(*p.whole, p.bounded, p.path);
      return PrintReport(*p.whole, device);
    }
  }
  // The parts one after another: each document part goes on from where the table before it
  // ends (its first paragraph lowered by that much), each table from where its part ends.
  const double height = common.height();
  const double margin = p.documents.front()->documentMargin();
  std::vector<int> start(p.documents.size(), 0);
  int last = 0;
  double y = margin;
  for (std::size_t k = 0; k < p.documents.size(); ++k) {
    if (p.used[k]) {
      QTextDocument& document = *p.documents[k];
      if (k > 0 && y > margin) {
        // A first paragraph of no text as tall as the table's part of the page (the toolkit
        // leaves out the top margin of a document's first paragraph, so that cannot do it).
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::Start);
        const QTextBlockFormat first = cursor.blockFormat();
        cursor.insertBlock(first, cursor.charFormat());
        cursor.movePosition(QTextCursor::Start);
        QTextBlockFormat spacer;
        spacer.setLineHeight(y - margin, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(spacer);
      }
      start[k] = last;
      const double bottom = ContentBottom(document);
      const int within = std::max(0, static_cast<int>(std::floor(bottom / height)));
      last = start[k] + within;
      y = std::max(margin, bottom - within * height);
    }
    if (k < tables.size()) {
      tables[k].Paginate(last, y + tables[k].TopGap(), height, margin);
      last = tables[k].LastPage();
      y = tables[k].Bottom();
    }
  }
  int pages = last + 1;
  for (std::size_t k = 0; k < p.documents.size(); ++k) {
    if (p.used[k]) pages = std::max(pages, start[k] + p.documents[k]->pageCount());
  }
  QPainter painter(&device);
  if (!painter.isActive()) return 0;
  painter.scale(paint.width() / common.width(), paint.height() / common.height());
  // The pages the user chose (all when no range is set), as the toolkit's printing takes them.
  const QPageRanges ranges = device.pageRanges();
  bool first = true;
  for (int at = 0; at < pages; ++at) {
    if (!ranges.isEmpty() && !ranges.contains(at + 1)) continue;
    if (!first && !device.newPage()) return pages;
    first = false;
    for (std::size_t k = 0; k < p.documents.size(); ++k) {
      if (p.used[k] && at >= start[k] && at < start[k] + p.documents[k]->pageCount()) {
        DrawDocumentPage(painter, *p.documents[k], at - start[k]);
      }
      if (k < tables.size()) tables[k].DrawPage(painter, at);
    }
  }
  return pages;
}

bool WriteReportPdf(const QString& html, const std::string& documentPath, const std::string& path,
                    const PdfPage& page, PdfFacts& facts, std::string& error) {
  facts = {};
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Morvalen"));
    writer.setPageLayout(QPageLayout(QPageSize(page.letter ? QPageSize::Letter : QPageSize::A4),
                                     page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                     QPageLayout::Millimeter));
    ReportPrintJob job(html, documentPath);
    writer.setTitle(job.Title());
    facts.pages = job.Print(writer);
  }
  buffer.close();
  const QByteArray& bytes = buffer.data();
  int code = 0;
  if (bytes.isEmpty()) {
    error = "the PDF could not be made";
    return false;
  }
  if (!WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), code)) {
    error = "cannot write " + path + ": " + FileErrorText(code);
    return false;
  }
  facts.bytes = static_cast<std::uint64_t>(bytes.size());
  return true;
}

}  // namespace mv::render
