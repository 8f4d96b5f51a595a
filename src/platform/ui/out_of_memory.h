#pragma once
// What a command tells when memory ran out in it: std::bad_alloc is caught
// where a command that reads or imports an outside file begins (or where its
// own failures are taken back), its work undone as the failure unwound
// through it, and the user told, never the end of the program.
#include <QFileInfo>
#include <QString>

namespace gj::ui {

// Put after what did not happen.
inline const QString kOutOfMemory = QStringLiteral("内存不足。");
inline const QString kProjectUnchanged = QStringLiteral("工程未作任何改动。");

// Reading `file` ran out of memory: the file named, then `unchanged`, what
// stayed as it was.
inline QString outofmemoryreading(const QString& file, const QString& unchanged) {
    return QStringLiteral("内存不足，未能读入文件[%1]，").arg(QFileInfo(file).fileName()) + unchanged;
}

}  // namespace gj::ui
