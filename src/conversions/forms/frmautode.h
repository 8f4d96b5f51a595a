#pragma once
// "选择工程条件": the alternatives of a catalogue material with a
// cross-section, as up to six option buttons (caption and tag each). On
// return the dialog's tag is the tag of the option chosen with OK, or empty
// (cancelled, or nothing chosen).
#include <QDialog>
#include <QString>
#include <array>
#include <vector>

#include "sheet/row_engine_services.h"

class QRadioButton;

namespace gj::conversions {

class Frmautode : public QDialog {
public:
    explicit Frmautode(QWidget* parent = nullptr);
    // Shows the first six options; the buttons beyond them are hidden.
    void setoptions(const std::vector<sheet::ConditionOption>& options);
    // The option buttons (for the window's own layout and for tests).
    QRadioButton* option(int i) const;
    // The chosen option's tag after OK; empty otherwise.
    QString tag() const { return m_tag; }

    void accept() override;
    void reject() override;

private:
    std::array<QRadioButton*, 6> m_options{};
    QString m_tag;
};

// Shows the dialog modally over the active window and gives its tag.
QString chooseconditions(const std::vector<sheet::ConditionOption>& options);

}  // namespace gj::conversions
