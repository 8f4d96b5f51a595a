#pragma once
// The room an .xls workbook's sheets take when they are read. freexl sets
// aside a cell for every row and column a worksheet's DIMENSION record
// claims, before reading a single cell: a 6 KB file claiming 65,536 rows of
// 256 columns costs it 16.7 million cells (270 MB and seconds). Before such
// a file is handed over, each worksheet's claim is measured against the
// cells its records really hold:
//  - a claim past the cells held is cut down to them (in a copy of the
//    file's bytes, the original is never written);
//  - a sheet whose cells, however few, spread over more than a million
//    places and more than 16 for each cell it holds is refused as damaged
//    (a real worksheet is not that empty).
// A file that is no compound file, or whose workbook stream cannot be
// followed, is left as it is for freexl to judge.
#include <QByteArray>
#include <QString>
#include <optional>

namespace gj::project {

struct WorkbookExtent {
    // The bytes to read: empty when the file's own bytes need no change.
    QByteArray fitted;
    // Why the file is refused; empty when it is not.
    QString refusal;
};

// `file`: the bytes of an .xls file; `shown`: its name in the refusal.
WorkbookExtent fitworkbookextent(const QByteArray& file, const QString& shown);

}  // namespace gj::project
