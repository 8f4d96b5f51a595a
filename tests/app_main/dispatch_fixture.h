/*
 * Drives a real command dispatcher against fakes that share one string list, calls, so a test can
 * compare the exact sequence of effects after a click. SetUp clears the process-wide state,
 * installs the scripted chooser, wires the port to the fixture's flags and tags, fills the hooks
 * and builds the dispatcher last; TearDown takes it apart starting with the dispatcher. Actions
 * append an entry, while queries answer from fixture fields without leaving one. File paths are
 * mostly shortened to the program folder, so expected entries don't depend on where the tests run.
 */
#pragma once
// Recording fakes for the command dispatcher: every command hook of every
// subsystem writes what it received into one list, the main window's port
// and the shell record their calls, and the file dialog answers from a
// script.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/command_dispatcher.h"
#include "app/command_hooks.h"
#include "app/desktop_shell.h"
#include "platform/common/shared_procedures.h"
#include "app/open_project.h"
#include "app/startup_hooks.h"
#include "conversions/command_hooks.h"
#include "exchange/command_hooks.h"
#include "libraries/command_hooks.h"
#include "prices/command_hooks.h"
#include "project/command_hooks.h"
#include "project/window_slots.h"
#include "reports/command_hooks.h"
#include "sheet/command_hooks.h"
#include "support/test_support.h"
#include "tools/command_hooks.h"

namespace gj::test {

// Returns the full path under the program folder. An existing file is overwritten, and the local
// QFile closes on return, so the bytes are on disk before the caller uses the path.
inline QString writeFile(const QString& relative, const QByteArray& bytes = "x") {
    const QString path = programFolder() + QLatin1Char('/') + relative;
    // QFile::open doesn't create folders, so a relative name such as "a/b.txt" needs "a" made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Answers file dialogs from a queue; records each dialog's title and folder.
class ScriptedChooser : public common::FileChooser {
public:
    // The log is borrowed and must outlive the chooser.
    explicit ScriptedChooser(QStringList* log) : m_log(log) {}
    // Mode and the second argument are ignored. The entry is written before the answer is taken,
    // so a dialog without a scripted answer still shows up in the log.
    QString choose(Mode, const QString&, const QString& folder, const QString& title,
                   const QString& filter) override {
        *m_log << QStringLiteral("dialog %1 | %2 | %3").arg(title, folder, filter);
        // Answers are used up from the front: with {"a", "b"} the first dialog gets "a", the
        // second "b", and a third an empty string.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;

private:
    QStringList* m_log;
};

// Methods that act append an entry; those that ask (windowvisible, the empty checks, the tag
// getters) stay silent, so extra queries by the dispatcher don't disturb an expected list.
class RecordingPort : public app::MainWindowPort {
public:
    explicit RecordingPort(QStringList* log) : m_log(log) {}
    void cascade() override { *m_log << "cascade"; }
    void tilehorizontally() override { *m_log << "tile horizontally"; }
    void tilevertically() override { *m_log << "tile vertically"; }
    void minimisewindow(int slot) override { *m_log << QStringLiteral("minimise %1").arg(slot); }
    // A slot counts as visible only once the test has put it in visibleSlots, which starts out
    // empty.
    bool windowvisible(int slot) override { return visibleSlots.contains(slot); }
    void showabout() override { *m_log << "about"; }
    void closemainwindow() override { *m_log << "close main window"; }
    void showdownload() override { *m_log << "Frmdown"; }
    void showonline(const QString& page) override { *m_log << "Frmline " + page; }
    void showguideprice() override { *m_log << "Frmzdj"; }
    void findguideprice(int lb, const QString& name) override { *m_log << QStringLiteral("findjg %1 %2").arg(lb).arg(name); }
    void setclipboard(const QString& text) override { *m_log << "clipboard " + text; }
    // Without a flag attached the answer is false, meaning not empty. The fixture attaches its own
    // flag, which starts as true.
    bool frmdekempty() override { return dekEmpty && *dekEmpty; }
    void frmdekdkdek(const QString& file) override { *m_log << "Frmdek.dkdek " + relative(file); }
    void frmdekemptylists() override { *m_log << "Frmdek.emptylists"; }
    bool showfrmdek() override {
        *m_log << "Frmdek.show";
        return true;
    }
    QString frmdektag() override { return dekTag ? *dekTag : QString(); }
    // Writes through to the fixture's string, so a later frmdektag returns the new text. The entry
    // is logged even when no string is attached.
    void setfrmdektag(const QString& text) override {
        if (dekTag) *dekTag = text;
        *m_log << "Frmdek.tag " + text;
    }
    bool frmjgkempty() override { return jgkEmpty && *jgkEmpty; }
    void frmjgkdkdek(const QString& file) override { *m_log << "Frmjgk.dkdek " + relative(file); }
    void frmjgkemptylist() override { *m_log << "Frmjgk.emptylist"; }
    bool showfrmjgk() override {
        *m_log << "Frmjgk.show";
        return true;
    }
    QString frmjgktag() override { return jgkTag ? *jgkTag : QString(); }
    void setfrmjgktag(const QString& text) override {
        if (jgkTag) *jgkTag = text;
        *m_log << "Frmjgk.tag " + text;
    }
    bool frmjgempty() override { return jgEmpty && *jgEmpty; }
    void frmjgdkdek(const QString& file) override { *m_log << "Frmjg.dkdek " + relative(file); }
    // Kind 2, name "a" and file "a.vxqd" give "addprojectnode 2 a [a.vxqd] [] 0"; the tail "[] 0"
    // is fixed text. Name and file go into one arg call, so a percent sign in the name isn't taken
    // for a placeholder.
    void addprojectnode(int kind, const QString& name, const QString& file) override {
        *m_log << QStringLiteral("addprojectnode %1 %2 [%3] [] 0").arg(kind).arg(name, relative(file));
    }
    void copyunit() override { *m_log << "copyunit"; }
    void pasteunit() override { *m_log << "pasteunit"; }
    void deleteunit() override { *m_log << "deleteunit"; }
    void showprojectname() override { *m_log << "Frmxmname"; }
    void selectlowertab(int tab) override { *m_log << QStringLiteral("lowertab %1").arg(tab); }
    void saveproject(int mode) override { *m_log << QStringLiteral("save %1").arg(mode); }
    // The session is identified by its slot: slot 2 with style 1 logs "windowbarstyle slot2 1".
    void setprojectbarstyle(project::ProjectSession& s, int style) override {
        *m_log << QStringLiteral("windowbarstyle slot%1 %2").arg(s.slot()).arg(style);
    }
    void showcalculator() override { *m_log << "Frmjsq"; }
    void showgraphicformulas() override { *m_log << "Forgs"; }
    void showpricefilewizard() override { *m_log << "Frmnewjg"; }
    QList<int> visibleSlots;
    // The fixture's own flags for the library windows.
    bool* dekEmpty = nullptr;
    bool* jgEmpty = nullptr;
    bool* jgkEmpty = nullptr;
    QString* dekTag = nullptr;
    QString* jgkTag = nullptr;
    // Leaves paths unchanged until SetUp puts the fixture's rel here. It must always hold a
    // callable, since calling an empty std::function throws.
    std::function<QString(const QString&)> relative = [](const QString& f) { return f; };

private:
    QStringList* m_log;
};

// Reports success without opening anything, so the dispatcher continues as if the document or page
// had opened.
class RecordingShell : public app::Shell {
public:
    explicit RecordingShell(QStringList* log) : m_log(log) {}
    // Unlike the fixture's rel, this makes outside paths relative too: with the folder /p,
    // /q/a.pdf is logged as "../q/a.pdf".
    bool opendocument(const QString& path) override {
        *m_log << "document " + QDir(programFolder()).relativeFilePath(path);
        return true;
    }
    bool openurl(const QUrl& url) override {
        *m_log << "url " + url.toString();
        return true;
    }

private:
    QStringList* m_log;
};

// Every hook records "name arg arg…"; paths inside the program folder are
// written relative to it.
class DispatchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetappstate();
        resetAllHooks();
        app::mainbars().reset();
        auto chooser = std::make_unique<ScriptedChooser>(&calls);
        // The raw pointer is taken before the move empties the unique_ptr; it stays valid while
        // this chooser is installed.
        m_chooser = chooser.get();
        m_previousChooser = common::setFileChooser(std::move(chooser));
        port = std::make_unique<RecordingPort>(&calls);
        port->dekEmpty = &dekEmpty;
        port->jgEmpty = &jgEmpty;
        port->jgkEmpty = &jgkEmpty;
        port->dekTag = &dekTag;
        port->jgkTag = &jgkTag;
        port->relative = [this](const QString& f) { return rel(f); };
        shell = std::make_unique<RecordingShell>(&calls);
        fillHooks();
        // Comes last because the dispatcher receives raw pointers to the port and shell, which
        // must already exist and outlive it.
        dispatcher = std::make_unique<app::CommandDispatcher>(app::appstate(), app::windowslots(), app::mainbars(),
                                                               programFolder(), port.get(), shell.get());
    }
    void TearDown() override {
        // Goes first, while the port and shell it points to are still alive.
        dispatcher.reset();
        // Putting the previous chooser back hands over the scripted one, which is destroyed here;
        // chooser() must not be used after this.
        common::setFileChooser(std::move(m_previousChooser));
        // The hooks capture this fixture, so they are reset before it is destroyed.
        resetAllHooks();
        app::mainbars().reset();
        app::resetappstate();
    }

    static void resetAllHooks() {
        app::resetcommandhooks();
        app::resetstartuphooks();
        app::openprojecthooks() = {};
        project::resetcommandhooks();
        libraries::resetcommandhooks();
        prices::resetcommandhooks();
        conversions::resetcommandhooks();
        reports::resetcommandhooks();
        exchange::resetcommandhooks();
        tools::resetcommandhooks();
    }

    // Paths inside the program folder relative to it, others as they are.
    QString rel(const QString& path) const {
        // The added slash keeps sibling folders out: with the folder /p, "/p/a/b" becomes "a/b"
        // but "/p2/a" stays whole.
        return path.startsWith(programFolder() + "/") ? QDir(programFolder()).relativeFilePath(path) : path;
    }

    // The name is captured by value because the hook outlives the temporary string passed in.
    std::function<void()> rec(const QString& name) {
        return [this, name] { calls << name; };
    }
    std::function<void(int)> recInt(const QString& name) {
        return [this, name](int v) { calls << QStringLiteral("%1 %2").arg(name).arg(v); };
    }
    // The text goes through rel like a path. An empty text still leaves the separating space after
    // the name.
    std::function<void(const QString&)> recText(const QString& name) {
        return [this, name](const QString& v) { calls << name + QLatin1Char(' ') + rel(v); };
    }

    // Runs after resetAllHooks. Hooks that return a value read the fixture's fields when called,
    // so a test can change uppertab or qdkEmpty after SetUp and the next click sees it.
    void fillHooks() {
        auto& a = app::commandhooks();
        a.showwizard = recInt("showwizard");
        a.wizardfolder = [this] { return programFolder() + "/项目文件"; };
        app::openprojecthooks().activatewindow = [this](int slot) { calls << QStringLiteral("activate %1").arg(slot); };

        auto& p = project::commandhooks();
        p.createunitdescription = rec("createunitdescription");
        p.showprojectsettings = recInt("Frmycl");
        p.uppertab = [this] { return uppertab; };
        p.focusgrid = recInt("focusgrid");

        auto& l = libraries::commandhooks();
        l.frmqdk.chaptersempty = [this] { return qdkEmpty; };
        // The brackets keep empty arguments visible: two empty strings log "Frmqdk.dkdek [] []".
        l.frmqdk.dkdek = [this](const QString& q, const QString& d) { calls << "Frmqdk.dkdek [" + q + "] [" + d + "]"; };
        l.frmqdk.show = rec("Frmqdk.show");
        l.frmsjwh = [this](int id, const QString& f, const QString& c) {
            calls << QStringLiteral("Frmsjwh %1 %2 %3").arg(id).arg(rel(f), c);
        };
        l.frmys = rec("Frmys");
        l.frmwj = rec("Frmwj");
        l.frmfh = rec("Frmfh");
        l.frmgcbl = rec("Frmgcbl");
        l.frmjjlb = rec("Frmjjlb");
        l.frmnewjf = rec("Frmnewjf");

        auto& pr = prices::commandhooks();
        pr.frmbcjg = [this](const QString& c) { calls << "Frmbcjg " + c; };
        pr.frmjjg = [this](const QString& c) { calls << "Frmjjg " + c; };

        auto& c = conversions::commandhooks();
        c.forhs1 = rec("Forhs1");
        c.frmwhhs = rec("Frmwhhs");
        c.frmhs = rec("Frmhs");
        c.frmtzzj = rec("Frmtzzj");
        c.frmjcjs = rec("Frmjcjs");
        c.frmcljs = rec("Frmcljs");
        c.frmcgjs = rec("Frmcgjs");
        c.frmjl = rec("Frmjl");
        c.frmazgcf = rec("Frmazgcf");
        c.frmjl1 = rec("Frmjl1");
        c.frmtzgcl = rec("Frmtzgcl");

        reports::commandhooks().frmsetl = rec("Frmsetl");

        auto& e = exchange::commandhooks();
        e.frmdcbs = rec("Frmdcbs");
        e.frmdcgdbs = rec("Frmdcgdbs");
        e.frmex = rec("Frmex");
        e.frmdrxm = rec("Frmdrxm");

        auto& t = tools::commandhooks();
        t.frmvs = recText("Frmvs");
        t.frmsjf = rec("Frmsjf");
        t.frmjdgl = rec("Frmjdgl");
        t.frmgq = rec("Frmgq");
    }

    // Opens a project window in the slot (its path set, so it counts as
    // holding a project) and makes it current.
    project::ProjectSession* openWindow(const QString& name = "p") {
        auto r = app::windowslots().takeslot(programFolder() + "/~$" + name + ".vxqd");
        EXPECT_TRUE(r.ok());
        // EXPECT_TRUE doesn't end the function, so this check keeps a failed take from being
        // dereferenced.
        if (r.ok()) r.session->projectpath = "/u/" + name + ".vxqd";
        return r.session;
    }

    // Goes through the dispatcher's own click entry; caption and path stay empty for tools that
    // need just a name.
    void click(const QString& name, const QString& caption = {}, const QString& path = {}) {
        dispatcher->ontoolclick({name, caption, path});
    }
    ScriptedChooser& chooser() { return *m_chooser; }

    // Declared ahead of the port and shell, so it is destroyed after them and their log pointers
    // stay valid.
    QStringList calls;
    std::unique_ptr<RecordingPort> port;
    std::unique_ptr<RecordingShell> shell;
    std::unique_ptr<app::CommandDispatcher> dispatcher;
    // Library windows start out as empty; a test sets a flag to false to stand for one with
    // content.
    bool dekEmpty = true, qdkEmpty = true, jgkEmpty = true, jgEmpty = true;
    QString dekTag, jgkTag;
    int uppertab = 0;

private:
    ScriptedChooser* m_chooser = nullptr;
    // Owns the chooser that was installed before SetUp until TearDown puts it back.
    std::unique_ptr<common::FileChooser> m_previousChooser;
};

}  // namespace gj::test
