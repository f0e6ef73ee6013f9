#pragma once
// Reading printed PDF files back in tests (poppler-utils).
#include <QString>

namespace arap::test {

// Page count of the file (pdfinfo); -1 when it cannot be read.
int pdfPageCount(const QString& path);
// The title in the file's properties (pdfinfo); empty when none.
QString pdfTitle(const QString& path);
// The text of the pages first..last (1-based; 0 = all), folded with
// foldCjk so it compares with the strings that were printed.
QString pdfText(const QString& path, int first = 0, int last = 0);
// Text extracted from a PDF names some ideographs by the radical code
// point that shares their glyph (页 comes back as U+2EDA); this maps those
// back to the unified ideographs.
QString foldCjk(const QString& text);

}  // namespace arap::test
