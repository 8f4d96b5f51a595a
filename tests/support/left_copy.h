#pragma once
// A working copy left by an earlier run of the program, of a user's file as
// it was before a later change: opening the file asks which to keep. Used
// by the tests and by the helper program they start.
#include <QFile>
#include <QThread>
#include <functional>

#include "app/open_project.h"
#include "project/copy_origin.h"

namespace gj::test {

// Leaves the copy of `file` for the program folder `home` as the file is
// now, then lets `remake` write the file anew.
inline QString leavestalecopy(const QString& home, const QString& file, const std::function<void()>& remake) {
    const QString copy = app::workingcopyfor(home, file);
    QFile::copy(file, copy);
    project::CopyOrigin origin{app::canonicalprojectpath(file), {}};
    if (const auto stamp = project::stampof(file)) origin.stamps << *stamp;
    project::writecopyorigin(copy, origin);
    QThread::msleep(20);  // a later modification time
    QFile::remove(file);
    remake();
    return copy;
}

}  // namespace gj::test
