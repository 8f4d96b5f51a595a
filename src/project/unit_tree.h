#pragma once
// The tree of unit projects (gcgl) of a project window and the commands of
// its pop-up menu 工程管理: build, add (same level, child, from a template),
// copy and paste across windows, delete, properties, label edit, node click
// and the roll-up of the node totals. Each works on a ProjectSession: its
// database, current unit and the unit tree model (session.window.unittree).
//
// Entry points for the main window's dispatcher (tool name -> call):
//   Toolnew   addprojectnode(s, 2, kNewNodeName)
//   Toolnew1  addprojectnode(s, 4, kNewNodeName)
//   newgc<i>  addunitfromtemplate(s, programfolder, caption of the tool)
//   Toolcopy  copyunit(s)          (then Toolpase enabled: canpasteunit())
//   Toolpase  pasteprojectnode(s)  (then Toolpase disabled)
//   Tooldel   deleteunit(s)
//   Toolname  the properties dialog Frmxmname (project/forms/frmxmname.h)
// rununittreetool() does the first five by name.
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/db/database.h"
#include "platform/db/table_source.h"

namespace gj::project {

class ProjectSession;

inline const QString kNewNodeName = QStringLiteral("新建项目");
inline const QString kNoSiblingOfTop = QStringLiteral("对不起!不能在本项目中新建同级项目!");
inline const QString kNoChildOfUnit = QStringLiteral("对不起!不能当前项目中增加子工程!");
inline const QString kNoDeleteOfUpper = QStringLiteral("提示!不能在上层目录进行删除工程！");
// The question before a unit with rows is deleted.
QString deleteunitquestion(const QString& nodetext);

// "001" … "009", "010" … "099", then the plain number.
QString threedigit(int n);
// The image of a node: 1 a unit with a total, 2 a unit without, 7, 3, 8 a
// top, second and third level node without kind, 6 any deeper one.
int unitimage(const QString& lb, const QVariant& zj, const QString& syid);
// The image of a node without kind by its code length.
int levelimage(int codelength);

// Rebuilds the tree from gcgl (codes of up to six levels); the first unit
// whose lb is not blank becomes curunit and is selected. No rows: the tree
// stays as it is.
void buildunittree(ProjectSession& session);

// Adds a node next to or under the selected one: kind 1 last sibling, 2 the
// sibling right after it, 4 last child. A template or project file as
// source (with the unit sourcenode of it, or its first unit) is applied to
// the new unit; it is loaded unless noload is non-zero. The new node's code
// is free among its siblings. Returns the new stid; nullopt when refused
// (a message was shown) or when the database refused the change. `watch`
// follows the source's rows as they are copied (openmbfile); a stop it asks
// throws db::ReadStopped with the node in the tree and its row written: the
// caller that gave the watch takes both back.
std::optional<qint64> addprojectnode(ProjectSession& session, int kind, const QString& name,
                                     const QString& sourcefile = {}, std::optional<qint64> sourcenode = {},
                                     int noload = 0, const db::ReadWatch& watch = {});
// Gives the siblings of the node `selected` the codes 001, 002 … in tree
// order under the parent of oldcode, moving each one's descendants with it;
// `added` (the node just added) has none of its own. Runs inside the
// caller's transaction.
void renumbersiblings(ProjectSession& session, const QString& oldcode, int selected, int added);

// Deletes the selected leaf with all its rows, asking first when it holds
// item rows; every per-unit row goes in one transaction, and the tree
// changes only after it committed. The window then works on the next unit
// in the tree's order (else the one before; a leaf with a kind, a library
// or rows of its own), never on a node with units under it; with none
// left, on no unit. Returns whether the unit was deleted.
bool deleteunit(ProjectSession& session);

// The name of the unit that takes rows found outside every unit.
inline const QString kRehomedUnitName = QStringLiteral("恢复的单位工程");
// Rows of a file standing in no unit (their glid names no node, or a node
// with nodes under it, as an earlier version could write them) are moved
// into a new unit of their own, named kRehomedUnitName, of the kind and
// library of the project's first unit: under the node they were written
// to, else under the project's top node (the top node itself in a tree
// left empty). Its fee setup (fee programs, tables, summaries, variables)
// is a copy of the project's first unit's, else, in a project left without
// units, of the records the rows were written with. The rows are marked to
// be priced again. One transaction; returns how many rows were moved.
int rehomestrayrows(ProjectSession& session);
// What the opening tells of them: "工程中有" n "行数据不属于任何单位工程，已放入
// 新建的单位工程[恢复的单位工程]。"
QString rehomedrows(int n);

// ---- copy and paste (program-wide) ----
// Remembers the selected node and the window it came from.
void copyunit(ProjectSession& session);
// Whether 粘贴工程 is enabled: a copy waits and has not been pasted.
bool canpasteunit();
// The source window closes: the copy cannot be pasted any more.
void forgetcopiedunit(const ProjectSession& session);
void clearcopiedunit();
// Adds a copy of the copied node (from its own window's project) next to
// the selected node and applies its data; disables 粘贴工程. nullopt when
// nothing was added.
std::optional<qint64> pasteprojectnode(ProjectSession& target);

// Sums the nine totals of gcgl from the leaves up: a node with children
// takes their sums; a node without children, without dek and lb and
// without rows of its own gets zeroes; a unit keeps what the fee engine
// wrote. A node that holds its
// totals already is left unwritten.
void rolluptree(db::Database& db);

// After a command changed a unit's totals: the tree's nodes summed again
// (rolluptree) and the selected node's line (the tree's tooltip) read anew,
// so that the tree shows what its units hold without waiting for a save.
// A failure is told; the nodes keep the totals they had.
void showtreetotals(ProjectSession& session);

// A click on a node: the tree's tooltip tells kind, total and library; a
// unit node whose total is no longer 0 gets the image of a priced unit.
void unitnodeclick(ProjectSession& session, int handle);
// After the label of a node was edited to text: "3 综合楼" stores 3 as bzsj
// and 综合楼 as mc; text without a blank is the name. Returns whether
// anything was stored.
bool unitlabeledit(ProjectSession& session, int handle, const QString& text);

// Makes the selected leaf the current unit and loads it (through
// sheet::setjjlb); the current unit or an upper node changes nothing.
// Returns whether the unit changed.
bool selectunitnode(ProjectSession& session);

// The file of a unit template named by a menu caption: a plain name in
// 模板文件 of the program folder; nullopt for any other name.
std::optional<QString> unittemplatefile(const QString& programfolder, const QString& caption);
// 新建单位工程 with the template of that caption.
std::optional<qint64> addunitfromtemplate(ProjectSession& session, const QString& programfolder,
                                          const QString& caption);

// Runs Toolnew, Toolnew1, Toolcopy, Toolpase or Tooldel; false for any
// other name.
bool rununittreetool(ProjectSession& session, const QString& tool);

}  // namespace gj::project
