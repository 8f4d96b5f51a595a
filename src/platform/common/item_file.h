#pragma once
// Small text files read item by item (the product configuration, the row
// colours of 设置.ini, version and index files): an item ends at a comma or
// a line end, leading blanks are skipped, and a double-quoted item may hold
// commas and loses its quotes. Files are UTF-8; a file that is not valid
// UTF-8 is read as GBK, the encoding older copies of these files were
// written in.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gj::common {

// Text of a file's bytes: UTF-8 (a byte-order mark is dropped) when valid,
// else GBK; bytes that are neither are decoded as UTF-8 with replacement
// characters, so a damaged file still gives its readable items.
QString decodetextfile(const QByteArray& bytes);

// The first maxItems items of the text (all when maxItems < 0). Empty lines
// are items too (empty ones); a comma at the end of a line does not make an
// extra empty item. Unquoted items lose their trailing blanks.
QStringList splititems(const QString& text, int maxItems = -1);

// The items of a file; an empty list when it cannot be read.
QStringList readitems(const QString& path, int maxItems = -1);

}  // namespace gj::common
