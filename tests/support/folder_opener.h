#pragma once
// Stands in for the desktop while it lives: the files and folders the
// program asks the desktop to open are recorded here, and nothing opens.
#include <QList>
#include <QObject>
#include <QUrl>

namespace gj::test {

class FolderOpener : public QObject {
    Q_OBJECT
public:
    FolderOpener();
    ~FolderOpener() override;
    FolderOpener(const FolderOpener&) = delete;
    FolderOpener& operator=(const FolderOpener&) = delete;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);
};

}  // namespace gj::test
