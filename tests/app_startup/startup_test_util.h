#pragma once
// Small helpers of the start-up tests: files written into the test's
// program folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "support/test_support.h"

namespace gj::test {

// Writes bytes to a path below the program folder (folders made); the full path.
inline QString writeHomeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = programFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
    return path;
}

inline QString writeHomeText(const QString& relative, const QString& text) {
    return writeHomeFile(relative, text.toUtf8());
}

}  // namespace gj::test
