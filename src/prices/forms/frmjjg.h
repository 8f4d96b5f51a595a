#pragma once
// The dialog that weights or merges price files (Frmjjg, caption
// "加权价格文件" or "合并价格文件"): the price files of the library's folder,
// a click on one adds it to the formula, OK makes the result
// (prices/weighted_prices.h) and hands it over. Modal.
#include <QDialog>
#include <functional>

#include "prices/weighted_prices.h"

class QLineEdit;
class QListWidget;
class QToolButton;

namespace gj::prices {

class Frmjjg : public QDialog {
    Q_OBJECT
public:
    // Lists the files for the quota library `quotalibname` (empty: none).
    Frmjjg(const QString& programfolder, const QString& quotalibname, QWidget* parent = nullptr);
    ~Frmjjg() override;

    // What OK does with a result: true closes the dialog.
    std::function<bool(const WeightingResult& result, WeightMode mode)> handover;

    const WeightingList& files() const { return m_files; }
    QListWidget* list() const { return m_list; }
    QLineEdit* formula() const { return m_formula; }
    // OK (cmdex(1)): makes the result of the formula in the caption's mode.
    void ok();

private:
    WeightingList m_files;
    QListWidget* m_list = nullptr;
    QLineEdit* m_formula = nullptr;
};

}  // namespace gj::prices
