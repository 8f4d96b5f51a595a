/*
 * Reads a reference and compares it whole with the bytes given, or rewrites it when the update
 * variable is set. That choice comes before the reference is opened, so one that does not exist
 * yet can be made. In a comparison the reference is only read.
 */
#include <gtest/gtest.h>

#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "support/test_support.h"

namespace gj::test {

namespace {

// Makes the missing folders first, since QFile does not; a short write counts as failure.
bool writebytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

::testing::AssertionResult matchesgolden(const QByteArray& actual, const QString& relative) {
    const QString reference = fixture(relative);
    // Only presence counts: the variable set to 0 still rewrites the reference.
    if (qEnvironmentVariableIsSet("GUJIA_UPDATE_GOLDEN")) {
        if (!writebytes(reference, actual))
            return ::testing::AssertionFailure() << "cannot write " << reference.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile f(reference);
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no reference " << reference.toStdString()
                                             << " (make it with the update_golden target)";
    const QByteArray expected = f.readAll();
    if (expected == actual) return ::testing::AssertionSuccess();
    const QString kept = QStringLiteral(GUJIA_BINARY_DIR "/golden/") + relative + QStringLiteral(".actual");
    writebytes(kept, actual);
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    qsizetype line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line]) ++line;
    return ::testing::AssertionFailure()
           << relative.toStdString() << " differs from its reference at line " << line + 1 << ":\n  expected: "
           << (line < e.size() ? e[line].toStdString() : std::string("<end of file>"))
           << "\n  written:  " << (line < a.size() ? a[line].toStdString() : std::string("<end of file>"))
           << "\nwhat was written is in " << kept.toStdString();
}

}  // namespace gj::test
