#pragma once
// Report documents on paper and in PDF files: one layout of the toolkit's rich text for the
// screen, the printer and PDF. The document's relative names (its pictures) resolve against
// the document's own folder, whatever the folder's name holds (blanks, "#", "%").

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class QPagedPaintDevice;
class QTextDocument;

namespace mv::render {

// What the toolkit needs beside a report's own style sheet (never written into the file).
inline constexpr const char* kReportDefaultStyleSheet = ".pagebreak { page-break-before: always; }";

// Gives the document its HTML (decoded, style comment markers removed) with documentPath as
// the place its relative names are found from. The text is bounded for layout first
// (BoundForLayout), so any document lays out in time linear in its size.
void SetReportHtml(QTextDocument& document, const QString& html, const std::string& documentPath);

// Lays the document out on pages of `page` (the document's units): lines break between words
// only, so no number or word is split; a picture wider than its paragraph (or taller than the
// page) is scaled down to it, proportions kept; a table wider than the page gets smaller text
// and pictures; whatever is wider still shrinks the whole page with it. Gives the page size
// the document is laid out on (`page` or, when shrunk, larger by the same factor both ways).
QSizeF FitReportToPage(QTextDocument& document, const QSizeF& page);

// Prints a copy of the document, laid out by FitReportToPage, on the device's pages (page size
// and margins are the device's) at the screen's scale. Gives the number of pages.
int PrintReport(const QTextDocument& document, QPagedPaintDevice& device);

// A report's HTML made ready for paper once: printed as PrintReport prints its document, but a
// large table of plain rows and cells (report_table_pages.h) is drawn by the table painter
// between the parts of the document before and after it, the pages numbered on through them.
class ReportPrintJob {
 public:
  ReportPrintJob(const QString& html, const std::string& documentPath);
  ~ReportPrintJob();
  ReportPrintJob(const ReportPrintJob&) = delete;
  ReportPrintJob& operator=(const ReportPrintJob&) = delete;
  // The document's title.
  QString Title() const;
  // Prints on the device's pages (PrintReport's page and scale); of the pages, those of the
  // device's page ranges when it has some. Gives the number of pages of the report. Once a job.
  int Print(QPagedPaintDevice& device);

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

struct PdfPage {
  bool letter = false;     // US Letter instead of A4
  bool landscape = false;
};
// The margins of every PDF page, in millimetres.
inline constexpr double kPdfMarginMm = 15.0;

struct PdfFacts {
  int pages = 0;
  std::uint64_t bytes = 0;
};

// Writes the report's PDF to `path`: written beside it and renamed over it only when complete,
// so a failure leaves a file of that name as it was. False with `error` (one line) when it
// cannot be written.
[[nodiscard]] bool WriteReportPdf(const QString& html, const std::string& documentPath, const std::string& path,
                                  const PdfPage& page, PdfFacts& facts, std::string& error);

}  // namespace mv::render
