/*
 * Carries out the tools of the rich-text bar on the page in RBox1. wiretextbar ties each tool's
 * action to textbarclick, which picks the work by the tool's name: character styles go through
 * togglestyle, files through choose and writepage, and saving writes to the project database.
 * Opening a template only fills the box; the database changes when butsave is used.
 */
#include "project/forms/text_bar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/info_pages.h"
#include "project/project_session.h"

namespace gj::project {
namespace {

bool has(const QTextCharFormat& f, TextStyle style) {
    switch (style) {
    // Any weight from bold upwards counts, so heavier fonts are bold too.
    case TextStyle::Bold: return f.fontWeight() >= QFont::Bold;
    case TextStyle::Italic: return f.fontItalic();
    case TextStyle::Underline: return f.fontUnderline();
    }
    return false;
}

QTextEdit* pagebox(ProjectWindow& w) { return w.findChild<QTextEdit*>(QStringLiteral("RBox1")); }

QString pagefolder() { return QDir(files::ProgramFolder::home()).filePath(QStringLiteral("用户报表")); }

QString choose(const QString& title, const QString& filter, const QString& ext, bool open) {
    const QString folder = pagefolder();
    // The folder is created first, so that the dialog has a place to open in on the first use.
    QDir().mkpath(folder);
    // A dialog function put into textbardialog takes the place of the common file dialog. The
    // callers take an empty result as no choice.
    if (const TextBarDialog& d = textbardialog()) return d(folder, title, filter, ext, open);
    return common::filedialog({}, open ? 1 : 2, folder, title, filter, ext, ext);
}

// Writes the page's rich text whole or not at all; a failure is told with
// the file's name.
void writepage(QTextEdit& box, const QString& path) {
    QSaveFile f(path);
    // The three steps stop at the first failure. Without a commit QSaveFile drops its temporary
    // file, and an existing file at the path keeps its content.
    if (f.open(QIODevice::WriteOnly) && f.write(box.toHtml().toUtf8()) >= 0 && f.commit()) return;
    ui::tell(QStringLiteral("文件“%1”不能写入：%2").arg(QDir::toNativeSeparators(path), f.errorString()),
             ui::Style::Exclamation);
}

}  // namespace

TextBarDialog& textbardialog() {
    static TextBarDialog dialog;
    return dialog;
}

// Tells whether the whole selection carries the style; one fragment without it is enough for
// false. With no selection the format at the cursor decides.
bool selectionhas(const QTextEdit& box, TextStyle style) {
    const QTextCursor cur = box.textCursor();
    if (!cur.hasSelection()) return has(cur.charFormat(), style);
    const int start = cur.selectionStart();
    const int end = cur.selectionEnd();
    for (QTextBlock b = box.document()->findBlock(start); b.isValid() && b.position() <= end; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const int from = frag.position();
            const int to = from + frag.length();
            // Fragments that merely touch the selection are left out: for a selection from 5 to
            // 10, one covering 0 to 5 and one starting at 10 do not count.
            if (to <= start || from >= end) continue;
            if (!has(frag.charFormat(), style)) return false;
        }
    return true;
}

bool togglestyle(QTextEdit& box, TextStyle style) {
    // A partly bold selection becomes bold throughout, and only a wholly bold one loses it.
    const bool on = !selectionhas(box, style);
    // The format holds just the one property being changed, so merging it leaves font, size and
    // the other styles of the text alone.
    QTextCharFormat f;
    if (style == TextStyle::Bold) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (style == TextStyle::Italic) f.setFontItalic(on);
    if (style == TextStyle::Underline) f.setFontUnderline(on);
    QTextCursor cur = box.textCursor();
    // With a selection the stored text changes; without one the format applies to what is typed
    // next at the cursor.
    if (cur.hasSelection())
        cur.mergeCharFormat(f);
    else
        box.mergeCurrentCharFormat(f);
    return on;
}

void textbarclick(ProjectWindow& w, const QString& name) {
    QTextEdit* box = pagebox(w);
    QToolBar* bar = w.abar1(4);
    if (!box) return;
    // A click has already flipped a checkable button, which need not agree with the text. Setting
    // it from togglestyle's result makes it show the style actually applied.
    const auto check = [bar](const char* tool, bool on) {
        if (QAction* a = bar ? bar->findChild<QAction*>(QString::fromLatin1(tool)) : nullptr) a->setChecked(on);
    };
    if (name == QLatin1String("butbold")) {
        check("butbold", togglestyle(*box, TextStyle::Bold));
    } else if (name == QLatin1String("butxt")) {
        check("butxt", togglestyle(*box, TextStyle::Italic));
    } else if (name == QLatin1String("butunder")) {
        check("butunder", togglestyle(*box, TextStyle::Underline));
    } else if (name == QLatin1String("butleft")) {
        // AlignAbsolute keeps left meaning the left edge in right-to-left paragraphs, where Qt
        // would otherwise mirror it.
        box->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    } else if (name == QLatin1String("butmid")) {
        box->setAlignment(Qt::AlignHCenter);
    } else if (name == QLatin1String("butright")) {
        box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    } else if (name == QLatin1String("butsave")) {
        // The unit's own page first, else the page of the selected node.
        ProjectSession& s = w.session();
        if (!s.projectdb) return;
        QTreeWidget* tree = w.tree1(0);
        const QString node = tree && tree->currentItem() ? tree->currentItem()->text(0) : QString();
        std::optional<InfoPage> page;
        // The unit's number serves as the page code: unit 7 looks for code "7". The node's page is
        // read only if there is no current unit or it has no such page.
        if (s.curunit) page = readpagebycode(*s.projectdb, QString::number(*s.curunit));
        if (!page) page = readpage(*s.projectdb, node);
        if (page && !savedescpage(*s.projectdb, *page, box->toHtml()))
            ui::tell(QStringLiteral("页面“%1”没有保存。").arg(page->mc), ui::Style::Exclamation);
    } else if (name == QLatin1String("butword")) {
        // The .doc file receives the same HTML as the .htm template; just the title, filter and
        // extension differ.
        const QString file = choose(QStringLiteral("另存为Word文档"), QStringLiteral("Word文档|*.doc|"), QStringLiteral("doc"), false);
        if (!file.isEmpty()) writepage(*box, file);
    } else if (name == QLatin1String("butsaveas")) {
        const QString file = choose(QStringLiteral("另存为Word模板"), QStringLiteral("Word模板|*.htm|"), QStringLiteral("htm"), false);
        if (!file.isEmpty()) writepage(*box, file);
    } else if (name == QLatin1String("butopen")) {
        const QString file = choose(QStringLiteral("打开Word模板"), QStringLiteral("Word模板|*.htm|"), QStringLiteral("htm"), true);
        if (file.isEmpty()) return;
        // The extension is compared without regard to case: "A.HTM" passes, "a.html" is refused.
        if (QFileInfo(file).suffix().compare(QStringLiteral("htm"), Qt::CaseInsensitive) != 0) {
            ui::tell(QStringLiteral("文件“%1”不能读取。").arg(QDir::toNativeSeparators(file)), ui::Style::Exclamation);
            return;
        }
        QString why;
        // On failure the box keeps its present text and the reason filled in by readpagefile is
        // shown.
        const std::optional<QString> page = readpagefile(file, &why);
        if (!page) {
            ui::tell(why, ui::Style::Exclamation);
            return;
        }
        box->setHtml(*page);
    }
}

void wiretextbar(ProjectWindow& w) {
    QToolBar* bar = w.abar1(4);
    if (!bar) return;
    QPointer<ProjectWindow> pw(&w);
    for (const char* name : {"butword", "butopen", "butsave", "butsaveas", "butbold", "butxt", "butunder", "butleft",
                             "butmid", "butright"})
        if (QAction* a = bar->findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, &w, [pw, tool = QString::fromLatin1(name)] {
                if (pw) textbarclick(*pw, tool);
            });
    // 导出 is not offered while the page is edited.
    QAction* edit = bar->findChild<QAction*>(QStringLiteral("butset"));
    QAction* word = bar->findChild<QAction*>(QStringLiteral("butword"));
    if (edit && word) {
        // toggled reports changes only, so the state at the time of wiring has to be applied once
        // by hand.
        word->setEnabled(!edit->isChecked());
        QObject::connect(edit, &QAction::toggled, word, [word](bool on) { word->setEnabled(!on); });
    }
}

}  // namespace gj::project
