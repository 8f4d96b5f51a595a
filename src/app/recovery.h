#pragma once
// Recovery of working copies left by a crash (恢复上次文件): the copies of
// the program folder that no running instance holds are offered; each one
// the user keeps ticked is moved into 我的工程文件 under its title, an
// existing file of that name first backed up to 备份文件/恢复前备份.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::app {

inline const QString kRecoveryCaption = QStringLiteral("恢复上次文件");
inline const QString kBeforeRecoveryFolder = QStringLiteral("备份文件/恢复前备份");

struct RecoverableCopy {
    QString path;   // the working copy
    QString title;  // the project's title: the name without "~$", the path hash and ".vxqd"
    QString size;
    QString date;
};

// The title a working copy's file name stands for.
QString recoverytitle(const QString& filename);

// The working copies of the program folder that no holder has locked,
// without those named in `except` (the copy of a file about to be opened).
// The title is the user's file's, from the copy's origin record when it has
// one (a copy's own name may hold a shortened title).
QList<RecoverableCopy> listrecoverable(const QString& programfolder, const QStringList& except = {});

struct RecoveryResult {
    QStringList restored;  // the files written in 我的工程文件
    QStringList kept;      // copies left where they were (in use, or a failure)
};

// 恢复(&S): moves each copy (see the file comment), as its last committed
// state (a journal a crash left in it is rolled back). A copy that another
// instance took meanwhile, or that cannot be copied, stays where it is; a
// failure is told once per copy.
RecoveryResult recovercopies(const QString& programfolder, const QList<RecoverableCopy>& ticked);

// Copies recovery offered and the user declined (unticked, or 取消): the
// sweep may delete them.
void declinerecovery(const QList<RecoverableCopy>& declined);

}  // namespace gj::app
