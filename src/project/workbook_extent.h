#pragma once
// What an .xls workbook is allowed to make its reader do. freexl takes a
// file on trust: it sets aside a cell for every row and column each
// DIMENSION record claims before reading a single cell (a 6 KB file
// claiming 65,536 rows of 256 columns costs it 16.7 million cells, 270 MB
// and seconds), one array per DIMENSION record, and follows the container's
// chains and mini-stream cutoff as the header gives them. So the workbook
// stream is read here first, and freexl gets a clean copy of what was read:
//  - a file that is no compound file, or whose workbook stream cannot be
//    followed, is refused;
//  - a sheet's DIMENSION claim past the cells it holds is cut down to them;
//    a substream with more than one DIMENSION record, or cells past the
//    65,536 rows and 256 columns of the format, is refused;
//  - a sheet whose cells, however few, spread over more than 100,000
//    places and more than 16 for each cell it holds, or sheets that do so
//    together, are refused as damaged (a real worksheet is not that empty);
//  - a text (a cell's, a number format's, a shared string's) whose length
//    runs past its record, or a shared string that straddles records in a
//    way freexl cannot follow, is refused (freexl copies by the length);
//  - a number past 9999-12-31 in a format that may be a date is shown in a
//    plain format (freexl would count its days one by one);
//  - the stream goes into a new compound file of its own, laid out as the
//    format asks, so freexl reads exactly the bytes measured here.
// The original file is never written.
#include <QByteArray>
#include <QString>
#include <optional>

namespace gj::project {

struct WorkbookExtent {
    // The compound file to hand to freexl; empty when the file is refused.
    QByteArray fitted;
    // Why the file is refused; empty when it is not.
    QString refusal;
};

// `file`: the bytes of an .xls file; `shown`: its name in the refusal.
WorkbookExtent fitworkbookextent(const QByteArray& file, const QString& shown);

}  // namespace gj::project
