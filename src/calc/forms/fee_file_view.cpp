#include "calc/forms/fee_file_view.h"

#include <QListWidget>
#include <QWidget>

namespace gj::calc {

namespace {

void fill(QListWidget* list, const QList<FeeFileItem>& items) {
    if (!list) return;
    const QSignalBlocker quiet(list);  // refilling is no pick of the user's
    list->clear();
    for (const FeeFileItem& f : items) {
        auto* item = new QListWidgetItem(f.name, list);
        item->setData(Qt::UserRole, f.id);
    }
    if (list->count() > 0) list->setCurrentRow(0);
}

}  // namespace

void showfeefilelists(QWidget* window, const FeeFileLists& lists) {
    if (!window) return;
    fill(window->findChild<QListWidget*>(QStringLiteral("ListView1")), lists.programs);
    fill(window->findChild<QListWidget*>(QStringLiteral("ListView2")), lists.summaries);
}

}  // namespace gj::calc
