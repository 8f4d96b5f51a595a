/*
 * Words the outcome of an export in two forms, a single line and a two-line message.
 */
#include "reports/export_notice.h"

#include <QDir>

namespace gj::reports {

QString exportnotice(const QString& written, const QString& path, bool opened) {
    // Both places are filled in one call, so a "%1" inside `written` stays literal.
    QString text = QStringLiteral("%1[%2]").arg(written, QDir::toNativeSeparators(path));
    if (!opened) text += QStringLiteral("，没有可以打开它的程序。");
    return text;
}

QString exportmessage(const QString& written, const QString& path, bool opened) {
    QString text = QStringLiteral("%1[%2]").arg(written, QDir::toNativeSeparators(path));
    if (!opened) text += QStringLiteral("\n注：没有可以打开它的程序，请到文件所在的文件夹中打开。");
    return text;
}

}  // namespace gj::reports
