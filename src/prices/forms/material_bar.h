#pragma once
// Tool-bar pieces the price library window and the material picker share:
// the library name in 【】 (buttxt1) and the search boxes 记录 and 字符.
#include <QString>
#include <QStringList>

#include <QList>

#include "prices/material_listing.h"

class QComboBox;
class QLabel;
class QToolBar;
class QTreeWidget;

namespace gj::prices {

// The label buttxt1 that names the library shown.
QLabel* addlibrarylabel(QToolBar* bar);
// A caption and an editable box (宋体, 9 points) named name.
QComboBox* addsearchbox(QToolBar* bar, const QString& caption, const QString& name);
// The box's list becomes list; the typed text stays.
void syncsearchbox(QComboBox* box, const QStringList& list);

// The chapter tree, each node keyed by its chapter's sybid (kChapterRole).
inline constexpr int kChapterRole = Qt::UserRole + 1;
void filltree(QTreeWidget* tree, const QList<MaterialChapter>& chapters, bool editable);
// The node of the chapter listed made current and shown (none: no change).
void showchapternode(QTreeWidget* tree, const QString& sybid);

}  // namespace gj::prices
