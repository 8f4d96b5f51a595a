/*
 * Hands a path to one process-wide opener when one is installed, otherwise to QDesktopServices as
 * a local file URL, made absolute first because a relative path is resolved against the working
 * directory.
 */
#include "platform/ui/desktop_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <utility>

namespace gj::ui {
namespace {

DocumentOpener& installed() {
    static DocumentOpener opener;
    return opener;
}

}  // namespace

bool opendocument(const QString& path) {
    if (const DocumentOpener& opener = installed()) return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

DocumentOpener setdocumentopener(DocumentOpener opener) { return std::exchange(installed(), std::move(opener)); }

}  // namespace gj::ui
