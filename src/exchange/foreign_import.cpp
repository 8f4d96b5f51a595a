/*
 * Answers a request to import a .prj file with an exclamation message naming that file, and
 * returns false.
 */
#include "exchange/foreign_import.h"

#include "platform/ui/messages.h"

namespace gj::exchange {
namespace {

bool notYet(const QString& what, const QString& file) {
    ui::tell(QStringLiteral("暂不能导入%1：%2").arg(what, file), ui::Style::Exclamation);
    return false;
}

}  // namespace

bool zhhwwj(const QString& file) { return notYet(QStringLiteral("电力造价Prj文件"), file); }

}  // namespace gj::exchange
