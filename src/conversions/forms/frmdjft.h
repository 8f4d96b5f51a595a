#pragma once
// 单价分摊: a new unit price of an item split over labour, material,
// machine and management. Boxes 1 and 8 take the new price; the load shows
// the current split and proposes the new one in the same proportions; the
// shares can be edited (box 8 shows their sum); OK writes labour, material
// and machine as the item's adjustment resources (unit_price_split.h).
#include <QDialog>
#include <array>

#include "conversions/unit_price_split.h"

class QLineEdit;
class QLabel;

namespace gj::conversions {

class Frmdjft : public QDialog {
    Q_OBJECT
public:
    Frmdjft(project::ProjectSession& session, qint64 id, QWidget* parent = nullptr);

    // Box i, objectName "Text1(i)": 1 new price, 2 labour, 3 material,
    // 4 machine, 5 management, 8 the sum of 2 to 5.
    QLineEdit* box(int i) const;
    // Shows the split of the row for the price typed (boxes 1 and 8).
    void load(const QString& price);
    // OK: writes the shares; a database failure is told and the dialog stays.
    bool ok();

private:
    void propose();
    void showsum();

    project::ProjectSession& m_session;
    qint64 m_id;
    UnitPriceSplit m_split;
    std::array<QLineEdit*, 9> m_boxes{};
    QLabel* m_current = nullptr;
};

// Installs the dialog as the after-edit's unit-price split (modal over the
// active window).
void installfrmdjft();

}  // namespace gj::conversions
