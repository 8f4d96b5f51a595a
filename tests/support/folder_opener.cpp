/*
 * Catches file URLs through Qt's one handler per scheme, which finds open by name as a slot.
 */
#include "support/folder_opener.h"

#include <QDesktopServices>

namespace gj::test {

FolderOpener::FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }

FolderOpener::~FolderOpener() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void FolderOpener::open(const QUrl& url) { opened << url; }

}  // namespace gj::test
