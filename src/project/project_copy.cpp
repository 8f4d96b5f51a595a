#include "project/project_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>
#include <system_error>

#include "project/project_error.h"

namespace gj::project {

namespace {

QString copyFailed(const QString& file, const QString& why) {
    return QStringLiteral("工程文件复制失败：%1\n%2").arg(QDir::toNativeSeparators(file), why);
}

// A name beside the target that no other file has.
QString tempBeside(const QString& target) {
    const QFileInfo fi(target);
    return fi.absoluteDir().filePath(
        QStringLiteral("~$copy-%1-%2.tmp")
            .arg(fi.completeBaseName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

// Removes the temporary file however the copy ends.
struct TempFile {
    QString path;
    ~TempFile() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

// A copy that fails its check tells of a damaged or foreign source.
void checkCopy(const QString& temp, const QString& source) {
    db::Database copy;
    copy.open(temp, db::OpenMode::ReadOnly);
    if (!copy.integrityOk()) throw ProjectError(copyFailed(source, QStringLiteral("文件已损坏。")));
    if (!copy.hasTable(QStringLiteral("tjb")) || !copy.hasTable(QStringLiteral("zjb")))
        throw ProjectError(copyFailed(source, QStringLiteral("不是工程文件。")));
    copy.close();
}

void replaceTarget(const QString& temp, const QString& to) {
    std::error_code ec;
    // rename() replaces the target in one step on the same file system.
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec) throw ProjectError(copyFailed(to, QString::fromStdString(ec.message())));
}

void checkTarget(const QString& from, const QString& to) {
    const QFileInfo target(to);
    if (to.isEmpty() || !target.absoluteDir().exists())
        throw ProjectError(copyFailed(to, QStringLiteral("目标文件夹不存在。")));
    if (target.exists() && target.isDir())
        throw ProjectError(copyFailed(to, QStringLiteral("目标是一个文件夹。")));
    if (target.exists() && QFileInfo(from).exists() &&
        QFileInfo(from).canonicalFilePath() == target.canonicalFilePath())
        throw ProjectError(copyFailed(to, QStringLiteral("源文件与目标文件相同。")));
}

}  // namespace

void copyprojectfile(db::Database& from, const QString& to) {
    const QString source = from.path();
    checkTarget(source, to);
    TempFile temp{tempBeside(to)};
    try {
        from.compact(temp.path);
    } catch (const db::DbError& e) {
        throw ProjectError(copyFailed(source, e.message()));
    }
    try {
        checkCopy(temp.path, source);
    } catch (const db::DbError& e) {
        throw ProjectError(copyFailed(source, e.message()));
    }
    replaceTarget(temp.path, to);
    temp.path.clear();
}

void copyprojectfile(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile()) throw ProjectError(copyFailed(from, QStringLiteral("文件不存在。")));
    checkTarget(from, to);
    db::Database source;
    try {
        source.open(from, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        throw ProjectError(copyFailed(from, e.message()));
    }
    copyprojectfile(source, to);
}

}  // namespace gj::project
