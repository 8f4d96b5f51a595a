#pragma once
// 单价分摊: the unit price typed into an item row split into labour,
// material, machine and management, in yuan and in percent (engine:
// unit_price_split.h). Leaving a percentage or the total after a change
// works the parts out again; OK writes them to the row.
#include <QDialog>
#include <array>

#include "conversions/unit_price_split.h"

class QLineEdit;

namespace gj::conversions {

class Frmdjft : public QDialog {
    Q_OBJECT
public:
    Frmdjft(project::ProjectSession& session, qint64 id, QWidget* parent = nullptr);

    // Box i (SplitBox), objectName "Text1(i)".
    QLineEdit* box(int i) const;
    // The opener: the typed price as the total and the material part, the
    // percentages worked out (a material share below 0 is told).
    void load(const QString& price);
    // OK: refused with kBadSplitRatio while a percentage is below 0; a
    // database failure is told and the dialog stays. True when written.
    bool ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SplitBoxes texts() const;
    void show(const SplitBoxes& b);
    void left(int index);

    project::ProjectSession& m_session;
    qint64 m_id;
    std::array<QLineEdit*, 9> m_boxes{};
    std::array<QString, 9> m_entered;  // each box's text when it got the focus
};

// Installs the dialog as the after-edit's unit-price split (modal over the
// active window).
void installfrmdjft();

}  // namespace gj::conversions
