#pragma once
// Tool-bar pieces the price library window and the material picker share:
// the library name in 【】 (buttxt1) and the search boxes 记录 and 字符.
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QToolBar;

namespace gj::prices {

// The label buttxt1 that names the library shown.
QLabel* addlibrarylabel(QToolBar* bar);
// A caption and an editable box (宋体, 9 points) named name.
QComboBox* addsearchbox(QToolBar* bar, const QString& caption, const QString& name);
// The box's list becomes list; the typed text stays.
void syncsearchbox(QComboBox* box, const QStringList& list);

}  // namespace gj::prices
