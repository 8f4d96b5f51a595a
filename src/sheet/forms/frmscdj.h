#pragma once
// Frmscdj: the small borderless pick list "选择市场价格" (list List2) the
// price import shows modally beside the resource summary when a price file
// offers several prices for one resource. Double-click or Enter picks the
// selected item (sheet::pickmarketprice), Esc leaves the price as it was;
// either hides the form, which ends the caller's modal wait.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

class Frmscdj : public QDialog {
    Q_OBJECT
public:
    explicit Frmscdj(project::ProjectSession& session, QWidget* parent = nullptr);

    // The list is refilled for every resource that needs a choice: items
    // made by marketpriceitem.
    void fill(const QStringList& items);
    QListWidget* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(QListWidgetItem* item);

    project::ProjectSession& m_session;
    QListWidget* m_list;
};

}  // namespace gj::sheet
