#pragma once
// The clicks of the information-page text bar (ABar1(4)) over the page box
// RBox1: bold, italic and underline of the selection, alignment, storing
// the page in the project, and page files in 用户报表 (Word documents under
// the .doc name and page templates, both Qt rich text, HTML).
#include <QString>
#include <functional>

class QTextEdit;

namespace gj::project {

class ProjectWindow;

// Whether every character of the selection (the character before the
// cursor without one) has the attribute: a mixed selection has it not.
enum class TextStyle { Bold, Italic, Underline };
bool selectionhas(const QTextEdit& box, TextStyle style);
// Switches the attribute off when the whole selection has it, else on;
// returns the new state (the tool's check).
bool togglestyle(QTextEdit& box, TextStyle style);

// The file dialog the bar asks (folder, title, filter, extension, open);
// the chosen path, empty when cancelled. Empty: the program's dialog.
using TextBarDialog = std::function<QString(const QString& folder, const QString& title, const QString& filter,
                                            const QString& ext, bool open)>;
TextBarDialog& textbardialog();

// A click on tool `name` of the text bar; other names do nothing.
void textbarclick(ProjectWindow& window, const QString& name);

// Connects the text bar's tools (ABar1(4), made by the window) to their
// clicks; 导出 is not offered while the page is edited.
void wiretextbar(ProjectWindow& window);

}  // namespace gj::project
