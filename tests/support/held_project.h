#pragma once
// A project window that already works on a user's file: opening that file
// again brings the window forward (openprojecthooks().activatewindow), so a
// test sees which file an opening took without a working copy being made.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "app/open_project.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "support/test_support.h"

namespace gj::test {

// Writes `path` when it is missing and holds it in a window slot; returns
// the slot.
inline int holdproject(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    auto r = project::windowslots().takeslot(QDir(programFolder()).filePath(QStringLiteral("~$held.vxqd")));
    if (!r.ok()) return -1;
    r.session->projectpath = path;
    return r.session->slot();
}

}  // namespace gj::test
