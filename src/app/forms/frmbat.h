#pragma once
// The template-script chooser Frmbat (自动批处理文件): the .bti files of
// 模板文件 by name, the title of the one clicked, OK and Cancel. Shown
// modal; it unloads after a script was applied and on Cancel.
#include <QDialog>
#include <QList>

#include "app/file_commands.h"

class QLabel;
class QListWidget;

namespace gj::app {

class Frmbat : public QDialog {
    Q_OBJECT
public:
    Frmbat(project::ProjectSession& session, const QString& programfolder, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    QLabel* description() const { return m_description; }
    void ok();

private:
    project::ProjectSession& m_session;
    QString m_home;
    QList<BatchFile> m_files;
    QListWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
};

}  // namespace gj::app
