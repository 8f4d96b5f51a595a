/*
 * Lets the user pick one batch file of the program folder and apply it to the session. The
 * constructor reads the files into m_files and lists their names in the same order, so a list row
 * is also an index into m_files; the title label and ok both rely on that. The dialog closes as
 * accepted when applybatchfile returns true and otherwise stays open.
 */
#include "app/forms/frmbat.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gj::app {

Frmbat::Frmbat(project::ProjectSession& session, const QString& programfolder, QWidget* parent)
    : QDialog(parent), m_session(session), m_home(programfolder), m_files(batchfiles(programfolder)) {
    setObjectName(QStringLiteral("Frmbat"));
    setWindowTitle(QStringLiteral("自动批处理文件"));
    auto* v = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("自动根据文件批量生成相关设置...."), this);
    banner->setObjectName(QStringLiteral("Label1"));
    v->addWidget(banner);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    for (const BatchFile& f : m_files) m_list->addItem(f.name);
    v->addWidget(m_list, 1);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("Label2"));
    m_description->setWordWrap(true);
    v->addWidget(m_description);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    v->addWidget(buttons);
    // Row -1 means that no row is current; the label is then cleared instead of m_files being
    // read.
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_description->setText(row >= 0 ? m_files.value(row).title : QString()); });
    connect(okbutton, &QPushButton::clicked, this, &Frmbat::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 360);
}

// With no current row an empty name is passed on, and the outcome is left to applybatchfile.
void Frmbat::ok() {
    const int row = m_list->currentRow();
    const QString name = row >= 0 ? m_files.value(row).name : QString();
    if (applybatchfile(m_session, m_home, name)) accept();
}

}  // namespace gj::app
