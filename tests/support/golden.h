#pragma once
// Golden files: what the program writes compared byte for byte with a
// reviewed reference under tests/fixtures. The references change only by
// the explicit command
//     cmake --build build --target update_golden
// which runs the golden tests with GUJIA_UPDATE_GOLDEN=1: each writes what
// it made over its reference, and the change is reviewed in the diff
// before it is committed. A test that fails leaves what it made beside the
// build as <name>.actual for that review.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace gj::test {

// Passes when `actual` equals the reference `relative` (a path under
// tests/fixtures); under the update command it writes the reference
// instead. On a difference the failure names the first line that differs.
::testing::AssertionResult matchesgolden(const QByteArray& actual, const QString& relative);

}  // namespace gj::test
