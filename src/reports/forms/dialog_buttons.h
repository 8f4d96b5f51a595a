#pragma once
// The 确定 and 取消 buttons at the foot of a catalogue or designer dialog:
// OK the default button, 取消 rejecting the dialog; each named as the
// dialog's code and tests find it.
#include <QString>
#include <utility>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace gj::reports {

std::pair<QPushButton*, QPushButton*> okcancelrow(QDialog* dialog, QBoxLayout* layout, const QString& okname,
                                                  const QString& cancelname);

}  // namespace gj::reports
