/*
 * Carries out the commands of the report toolbar. click turns a button's name into a call of one
 * handler, which takes the selected or ticked tree nodes from the port, loads a report into the
 * shared m_report and then shows, prints or writes it. Because m_report holds one report at a
 * time, the batch loops load, output and record each report before they go on to the next. They
 * also change the session's current unit and the global reportstate(), which have to be put back
 * at the end of a batch. Dialogs, questions and messages go through the port.
 */
#include "reports/report_bar.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "exchange/scripts/workbook_merge.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"
#include "reports/bill_printing.h"
#include "reports/command_hooks.h"
#include "reports/engine/report_pages.h"
#include "reports/engine/report_xlsx.h"
#include "reports/export_notice.h"
#include "reports/report_params.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"

namespace gj::reports {

// The first string is the name that click compares, so a button renamed here must be renamed there
// too. The entries whose first flag is true are those for which click uses its `checked` argument.
const QList<ReportBarTool>& reportbartools() {
    static const QList<ReportBarTool> tools = {
        {"butwjj", "新建文件夹", "新建文件夹", false, false},
        {"butnew", "新建", "新建报表文件", false, false},
        {"butdelete", "删除报表", "删除报表", false, false},
        {"butsave", "", "另存报表文件", false, false},
        {"butname", "报表属性", "报表属性", false, false},
        {"butdkfa", "", "打开报表方案", false, false},
        {"butbcfa", "", "另存报表方案", false, true},
        {"butprint", "打印", "打印报表", false, false},
        {"butexcel", "EXCEL", "导出Excel", false, false},
        {"butpdf", "PDF", "导出PDF文件", false, false},
        {"butset", "设计", "设计报表", false, true},
        {"butck", "全屏", "全显示", true, false},
        {"butbig", "放大", "放大显示", false, false},
        {"butsmall", "缩小", "缩小显示", false, false},
        {"butup", "上页", "上一页", false, false},
        {"butnext", "下页", "下一页", false, false},
        {"butdj", "综合价", "一键切换为综合单价报价模式", true, false},
        {"butline", "加粗", "表格加粗", true, false},
        {"butym", "设置", "统一设置页眉页脚信息", false, false},
        {"butbh", "页码", "自动编页码", true, false},
        {"butxs", "整数", "预算书不保留小数位", true, false},
        {"butblank", "空行", "不满一页自动增加空行", true, false},
    };
    return tools;
}

// Makes one path component out of a title: "a/b..c" becomes "a_b_c". Separators and ".." must go
// because callers append the result to a folder, and a title with them could name another place. A
// blank title gives "报表".
QString plainfilename(const QString& title) {
    QString name = title.trimmed();
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("报表") : name;
}

// A row of table bb together with the key of its tree node. `bb` is the template's own text and
// `path` the file that design falls back on when the text is blank; `jjlb` is worked out from the
// key and not read from the row.
struct ReportBar::Row {
    QString mc;
    int jjlb = 0;
    QString path;
    QString bb;
    QString key;
};

ReportBar::ReportBar(project::ProjectSession& session, ProjectReport& report, ReportBarPort& port)
    : m_session(session), m_report(report), m_port(port) {}

QString ReportBar::programfolder() const { return files::ProgramFolder::home(); }

// No selection, no open project, no matching row and a database error all give nullopt, and the
// callers then stop without a message. When rows share name and class, the one with the lowest
// rowid is taken.
std::optional<ReportBar::Row> ReportBar::selectedrow() {
    const auto node = m_port.selectedreport();
    if (!node || !m_session.projectdb) return std::nullopt;
    try {
        db::Recordset rs = m_session.projectdb->query(
            QStringLiteral("SELECT mc, jjlb, path, bb FROM bb WHERE mc = ? AND jjlb = ? ORDER BY rowid"),
            {node->text, keyclass(node->key)});
        if (rs.eof()) return std::nullopt;
        return Row{rs.text(QStringLiteral("mc")), keyclass(node->key), rs.text(QStringLiteral("path")),
                   rs.text(QStringLiteral("bb")), node->key};
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

QList<ReportBarNode> ReportBar::checkedreports() {
    QList<ReportBarNode> out;
    for (const ReportBarNode& n : m_port.reportnodes())
        if (n.checked && !n.folder) out.append(n);
    return out;
}

// Only printing and exporting fill the result; the other commands return an empty one, as does a
// name that matches no branch.
ReportBarResult ReportBar::click(const QString& name, bool checked) {
    ReportBarResult none;
    if (name == QLatin1String("butwjj"))
        newentry(QStringLiteral("新建文件夹"));
    else if (name == QLatin1String("butnew"))
        newentry(QStringLiteral("新建报表"));
    else if (name == QLatin1String("butname"))
        properties();
    else if (name == QLatin1String("butdelete"))
        deletereport();
    else if (name == QLatin1String("butdkfa"))
        openscheme();
    else if (name == QLatin1String("butbcfa"))
        savescheme();
    else if (name == QLatin1String("butsave"))
        savetemplate();
    else if (name == QLatin1String("butset"))
        design();
    else if (name == QLatin1String("butprint"))
        return print();
    else if (name == QLatin1String("butexcel") || name == QLatin1String("butpdf"))
        return exportreports(name == QLatin1String("butexcel"));
    else if (name == QLatin1String("butck"))
        m_port.setfullscreen(checked);
    else if (name == QLatin1String("butbig") || name == QLatin1String("butsmall"))
        m_port.zoom(name == QLatin1String("butbig"));
    else if (name == QLatin1String("butup") || name == QLatin1String("butnext"))
        page(name == QLatin1String("butnext"));
    else if (name == QLatin1String("butym"))
        m_port.showpagesettings();
    else if (QStringList{"butdj", "butline", "butblank", "butbh", "butxs"}.contains(name))
        toggle(name, checked);
    return none;
}

// The hook may be unset, and the command then does nothing.
void ReportBar::newentry(const QString& caption) {
    if (commandhooks().frmnew) commandhooks().frmnew(m_session, caption);
}

void ReportBar::properties() {
    if (!selectedrow()) return;
    if (commandhooks().frmnew) commandhooks().frmnew(m_session, QStringLiteral("报表属性"));
}

// The tree node goes only after the row is deleted, so a report the database would not give up
// stays visible. The statement matches by name and class and so removes duplicates of the row as
// well. The reload at the end replaces the deleted report in the view.
void ReportBar::deletereport() {
    const auto row = selectedrow();
    if (!row) return;
    if (!m_port.ask(QStringLiteral("是否删除当前[%1]报表文件？").arg(row->mc))) return;
    try {
        m_session.projectdb->execute(QStringLiteral("DELETE FROM bb WHERE mc = ? AND jjlb = ?"), {row->mc, row->jjlb});
    } catch (const db::DbError& e) {
        m_port.tell(QStringLiteral("报表“%1”不能删除：%2").arg(row->mc, e.message()));
        return;
    }
    m_port.removereportnode(row->key);
    loadselected(m_session, m_report, 1);
}

void ReportBar::openscheme() {
    const QString file = m_port.openfile(QDir(programfolder()).filePath(QStringLiteral("报表文件")),
                                         QStringLiteral("打开报表方案"), QStringLiteral("报表方案|*.vxfa|"));
    if (file.isEmpty() || !m_session.projectdb) return;
    // The tree is rebuilt only after a successful import.
    if (importreportscheme(*m_session.projectdb, file)) m_port.rebuildreporttree();
}

void ReportBar::savescheme() {
    const QString file = m_port.savefile(QDir(programfolder()).filePath(QStringLiteral("报表文件")),
                                         QStringLiteral("另存报表报表"), QStringLiteral("报表方案|*.vxfa|"), {});
    if (file.isEmpty() || !m_session.projectdb) return;
    QString error;
    if (!savereportscheme(*m_session.projectdb, file, &error)) m_port.tell(error);
}

namespace {

// A stored template path inside 报表文件, made a path of this program
// folder's 报表文件 (what follows "报表文件\" kept); empty when the path
// names no such folder.
QString rebased(const QString& path, const QString& home) {
    QString p = path;
    // Stored paths may use backslashes; they are changed first because the marker is searched with
    // a forward slash. "D:\x\报表文件\a\b.vxbb" keeps "a/b.vxbb" and is looked up below this program's
    // own 报表文件.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString marker = QStringLiteral("报表文件/");
    const int at = int(p.indexOf(marker));
    if (at < 0) return {};
    const auto inside = files::ProgramFolder::inside(QDir(home).filePath(QStringLiteral("报表文件")),
                                                     p.mid(at + marker.size()));
    return inside ? *inside : QString();
}

}  // namespace

void ReportBar::savetemplate() {
    const auto row = selectedrow();
    if (!row) return;
    const QString folder = QDir(programfolder()).filePath(QStringLiteral("报表文件"));
    const QString there = rebased(row->path, programfolder());
    // The template's own file is proposed only when it exists under this program folder; otherwise
    // the dialog starts with the report's name.
    const QString proposed = !there.isEmpty() && QFileInfo(there).isFile() ? there : row->mc;
    const QString file =
        m_port.savefile(folder, QStringLiteral("另存当前报表"), QStringLiteral("报表文件|*.vxbb|"), proposed);
    if (file.isEmpty()) return;
    QString error;
    if (!m_report.savetofile(file, &error)) m_port.tell(error);
}

// A template text stored in the row takes precedence, and the file is tried only when that text is
// blank: a text that fails to load does not lead on to the file. Old pages are cleared and the
// parameters loaded before the designer opens, so that it starts from the new template.
void ReportBar::design() {
    const auto row = selectedrow();
    if (!row) return;
    bool loaded = false;
    if (!row->bb.trimmed().isEmpty()) {
        loaded = m_report.loadfromtext(row->bb.toUtf8(), row->mc);
    } else if (!row->path.isEmpty()) {
        QString file = row->path;
        // The stored path is used as it is only when it names an existing .vxbb file; otherwise
        // the same file is looked for under this program folder.
        if (!(QFileInfo(file).isFile() && file.endsWith(QStringLiteral(".vxbb"), Qt::CaseInsensitive)))
            file = rebased(row->path, programfolder());
        if (!file.isEmpty() && QFileInfo(file).isFile()) loaded = m_report.loadfromfile(file);
    }
    if (!loaded) return;
    m_report.name = row->mc;
    m_report.clearpages();
    loadreportparams(m_session, m_report);
    m_port.showdesigner();
}

// Without ticked reports the shown one goes through its dialog. With them, the outer loop runs
// over units and the inner one over reports, without a dialog for each. A unit group selected in
// the tree stands for all the units below it, after a question; otherwise the current unit is
// used, and with no current unit nothing is printed.
ReportBarResult ReportBar::print() {
    ReportBarResult result;
    const QList<ReportBarNode> batch = checkedreports();
    if (batch.isEmpty()) {
        // The shown report, through its print dialog.
        if (m_report.isloaded() && m_port.printreport(m_report, true)) result.printed << m_report.title();
        return result;
    }
    // Units: every unit below the unit tree's selected node, when it has any.
    const project::UnitTree& tree = m_session.window.unittree;
    QList<qint64> units;
    const int selected = tree.selected();
    if (tree.valid(selected) && !tree.children(selected).isEmpty()) {
        if (!m_port.ask(QStringLiteral("是否批量打印[%1]的所有工程?").arg(tree.node(selected).text))) return result;
        QList<int> pending = tree.children(selected);
        while (!pending.isEmpty()) {
            const int n = pending.takeFirst();
            const QList<int>& below = tree.children(n);
            if (below.isEmpty()) {
                if (const auto id = tree.stid(n)) units.append(*id);
            } else {
                // Children go to the front of the list, so units come out in tree order: for A
                // with a1 and a2, followed by B, the order is a1, a2, B. Only nodes without
                // children that have an id count as units.
                pending = below + pending;
            }
        }
    } else if (m_session.curunit) {
        units.append(*m_session.curunit);
    }
    // The loop below switches the current unit, so it is remembered here and restored after the
    // batch.
    const std::optional<qint64> remembered = m_session.curunit;
    db::Database* db = m_session.projectdb.get();
    if (!db) return result;
    try {
        // Clears the marks of an earlier batch. A failure is ignored, since the mark only records
        // what was printed and does not decide what prints.
        db->execute(QStringLiteral("UPDATE bb SET note = ' ' WHERE note = '已输出'"));
    } catch (const db::DbError&) {
    }
    const bool several = units.size() > 1;
    // A copy, because project-wide reports are taken out of it while the loop runs.
    QList<ReportBarNode> reports = batch;
    for (qint64 unit : units) {
        if (several) {
            m_session.curunit = unit;
            // The call is given the session and no unit, so the current unit has to be switched
            // before it.
            prices::rcj(m_session, 1);
            reportstate().reportsetready = 0;
            // A unit without direct costs prints nothing.
            bool skip = false;
            try {
                const QVariant zjf =
                    db->scalar(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'zjf'"), {unit});
                // A missing row, a null and a zero all count as no direct costs. When the query
                // itself fails, `skip` stays false and the unit is printed.
                skip = !zjf.isValid() || zjf.isNull() || zjf.toDouble() == 0;
            } catch (const db::DbError&) {
            }
            reportstate().pagecounter = 1;
            if (skip) continue;
        }
        // Reset for each unit and not for each report, so the counter is left to run on through a
        // unit's reports.
        reportstate().pagecounter = 1;
        for (qsizetype i = 0; i < reports.size(); ++i) {
            const ReportBarNode node = reports[i];
            // Cleared before loading, so that a count left by the previous report cannot make this
            // one print as if it were paged by bill.
            m_report.billpagecount = 0;
            // loadview is handed a copy; node.key is still needed below to mark the row and untick
            // the node.
            QString key = node.key;
            const ViewLoad load = loadview(m_session, m_report, 0, node.text, key);
            // The left side is tested first, so a report that did not load never reaches the
            // printer with the previous content.
            if (load != ViewLoad::Loaded || !printeverybill()) {
                result.failed << node.text;
                continue;
            }
            result.printed << QStringLiteral("%1|%2").arg(unit).arg(node.text);
            try {
                db->execute(QStringLiteral("UPDATE bb SET note = '已输出' WHERE mc = ? AND jjlb = ?"),
                            {node.text, keyclass(node.key)});
            } catch (const db::DbError&) {
            }
            // A project-wide report prints once for the whole batch.
            if (node.text.startsWith(QStringLiteral("项目"))) {
                m_port.setreportchecked(node.key, false);
                // Stepping back offsets the loop's ++i: after removing index 1 the next round
                // looks at index 1 again, where the following report now stands. A project-wide
                // report that failed is not removed and is tried again with the next unit.
                reports.removeAt(i--);
            }
        }
    }
    m_session.curunit = remembered;
    // The last run was for the last unit of the batch, so the summary is made again once the
    // current unit is restored.
    if (several) prices::rcj(m_session, 1);
    // The same report can fail for several units, but is named once in the message.
    result.failed.removeDuplicates();
    if (!result.failed.isEmpty())
        m_port.tell(QStringLiteral("以下报表没有打印：%1").arg(result.failed.join(QStringLiteral("、"))));
    return result;
}

// With 3 bills the list is 1, 2, 3, and the result is true only when printbills gives back 3
// entries; 2 of 3 counts as a failure, so print lists the report as not printed.
bool ReportBar::printeverybill() {
    if (m_report.billpagecount <= 0 || reportstate().supplementmode != 0) return m_port.printreport(m_report, false);
    // A report paged by bill prints each of its bills, one job each.
    QList<int> bills;
    for (int k = 1; k <= m_report.billpagecount; ++k) bills << k;
    return printbills(m_report, bills, [this](ProjectReport& r) { return m_port.printreport(r, false); }).size() ==
           bills.size();
}

namespace {

// The first free "<name>(n).<ext>" beside `path`.
QString besidename(const QString& path) {
    const QFileInfo info(path);
    QString free;
    for (int n = 2; free.isEmpty() || QFileInfo::exists(free); ++n)
        free = info.dir().filePath(QStringLiteral("%1(%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return free;
}

}  // namespace

// The document is opened first because both the status line and the message depend on whether that
// worked.
void ReportBar::told(const QString& written, const QString& path, ReportBarResult& result) {
    result.file = path;
    result.opened = m_port.opendocument(path);
    m_port.status(exportnotice(written, path, result.opened));
    // Nothing shows the file: the user is told where it is, as the success
    // it is, with the note that nothing could open it.
    if (!result.opened) m_port.inform(exportmessage(written, path, false));
}

// Works in three steps: settle the target, write the shown report alone if nothing is ticked,
// otherwise write the batch. Ticked reports can still lead to the file dialog, namely when the
// selected node is not itself ticked; the chosen file is then the merged workbook for Excel, while
// for PDF only its folder matters.
ReportBarResult ReportBar::exportreports(bool excel) {
    ReportBarResult result;
    const QString kind = excel ? QStringLiteral("Excel") : QStringLiteral("PDF");
    const QString ext = excel ? QStringLiteral("xlsx") : QStringLiteral("pdf");
    const QString written = QStringLiteral("已输出%1文件").arg(kind);
    const QString exportfolder = QDir(programfolder()).filePath(QStringLiteral("导出格式"));
    const QList<ReportBarNode> batch = checkedreports();
    const auto selected = m_port.selectedreport();
    // The selected report ticked: the batch goes to the program's own places
    // without a question; otherwise the user names the file.
    const bool ticked = selected && selected->checked && !batch.isEmpty();
    QString target;
    if (!ticked) {
        QDir().mkpath(exportfolder);
        // The file is offered the name of the report it will hold: the one
        // shown (a folder highlighted in the tree holds none).
        const QString shown = m_report.isloaded() && !m_report.name.isEmpty() ? m_report.name : QString();
        const QString file = m_port.savefile(exportfolder, QStringLiteral("导出%1报表").arg(kind),
                                             QStringLiteral("%1文件|*.%2|").arg(kind, ext),
                                             plainfilename(batch.isEmpty() && !shown.isEmpty() ? shown
                                                           : selected            ? selected->text
                                                                                 : m_report.title()));
        if (file.isEmpty()) return result;
        // The dialog asked before a file of the chosen name is replaced; a
        // name given another ending is asked about here.
        target = QDir(QFileInfo(file).absolutePath()).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + ext);
        if (target != file && QFileInfo::exists(target) &&
            !m_port.ask(QStringLiteral("请注意！当前文件已存在,是否覆盖")))
            return result;
    }
    const XlsxOptions options{m_session.optionflags[15] != 0};
    // Shows the error text itself, so callers only have to record the outcome.
    const auto write = [&](const QString& path, const QString& title) {
        QString error;
        // A report paged by bill goes into its file with every bill.
        const bool ok = excel ? writewholexlsx(m_report, path, title, options, &error)
                              : writewholepdf(m_report, path, title, &error);
        if (!ok && !error.isEmpty()) m_port.tell(error);
        return ok;
    };

    // Set once before the export and not for each report, so a batch starts the counter a single
    // time.
    reportstate().pagecounter = 1;
    if (batch.isEmpty()) {
        // The shown report alone.
        if (!m_report.isloaded()) return result;
        result.folder = QFileInfo(target).absolutePath();
        if (write(target, m_report.title())) {
            result.printed << QFileInfo(target).fileName();
            told(written, target, result);
        }
        return result;
    }

    // The batch. A workbook's parts are made in a folder of the program's
    // own and merged from there: only the merged workbook reaches the
    // user's folder. PDF files go to a new folder of 导出格式, or beside
    // the file the user named, a file there replaced only when the user
    // says so.
    std::optional<QTemporaryDir> parts;
    QString folder;
    if (excel) {
        if (ticked)
            target = exchange::freeworkbookpath(exchange::mergedworkbookpath(programfolder(), m_session.projectpath));
        // The temporary folder is made inside this one, which the ticked case has not created yet.
        QDir().mkpath(exportfolder);
        parts.emplace(QDir(exportfolder).filePath(QStringLiteral("导出中-XXXXXX")));
        if (!parts->isValid()) {
            m_port.tell(QStringLiteral("不能建立导出文件夹“%1”：%2").arg(exportfolder, parts->errorString()));
            return result;
        }
        folder = parts->path();
    } else if (ticked) {
        // A new folder for each batch: earlier exports stay.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        folder = QDir(exportfolder).filePath(stamp);
        // Two batches within the same second would get the same stamp; the second one gets "-2"
        // appended.
        for (int n = 2; QFileInfo::exists(folder); ++n) folder = QDir(exportfolder).filePath(stamp + QStringLiteral("-%1").arg(n));
        if (!QDir().mkpath(folder)) {
            m_port.tell(QStringLiteral("不能建立导出文件夹“%1”。").arg(folder));
            return result;
        }
    } else {
        folder = QFileInfo(target).absolutePath();
    }
    // For Excel, `folder` is the temporary one that disappears on return, so the workbook's folder
    // is reported instead.
    result.folder = excel ? QFileInfo(target).absolutePath() : folder;
    // Stays set while the reports are loaded and written, and is reset after the loop. The loop
    // leaves a round only by `continue`; a `return` added there would leave the flag set for later
    // commands.
    if (excel) reportstate().excelexporting = -1;
    int number = 0;
    std::optional<bool> replace;  // the user's answer, asked at the first file of a name already there
    for (const ReportBarNode& node : batch) {
        m_report.billpagecount = 0;
        QString key = node.key;
        if (loadview(m_session, m_report, 0, node.text, key) != ViewLoad::Loaded) {
            result.failed << node.text;
            continue;
        }
        m_report.settitle(node.text);
        // The number rises only for reports that loaded, so a failed load leaves no gap. It has at
        // least two digits, 1 becoming "01", and keeps apart two reports with the same title.
        QString path = QDir(folder).filePath(
            QStringLiteral("%1%2.%3").arg(++number, 2, 10, QLatin1Char('0')).arg(plainfilename(node.text), ext));
        // Only a PDF batch in a folder the user chose can meet an existing name, as the other two
        // cases write into a folder just made. One answer holds for the whole batch; after a no,
        // each clashing file gets a free name of its own.
        if (QFileInfo::exists(path)) {
            if (!replace)
                replace = m_port.ask(QStringLiteral("文件夹[%1]中已有同名的PDF文件（%2），是否替换？")
                                         .arg(QDir::toNativeSeparators(folder), QFileInfo(path).fileName()));
            if (!*replace) path = besidename(path);
        }
        if (write(path, node.text))
            result.printed << QFileInfo(path).fileName();
        else
            result.failed << node.text;
    }
    reportstate().excelexporting = 0;
    if (!result.printed.isEmpty()) {
        if (excel) {
            // Merges the parts that were written even when other reports failed; those are named
            // in the message at the end.
            const exchange::MergeResult merged = exchange::mergexls(folder, target);
            if (merged.merged)
                told(written, merged.path, result);
            else if (!merged.error.isEmpty())
                m_port.tell(merged.error);
        } else {
            // Each file by its name: a file written beside one of the same
            // name (after 否) is found by the name it got.
            told(QStringLiteral("已输出%1个PDF文件（%2）到文件夹")
                     .arg(result.printed.size())
                     .arg(result.printed.join(QStringLiteral("、"))),
                 folder, result);
        }
    } else if (!excel && ticked) {
        // rmdir removes only an empty folder, so one that still holds a file stays. A folder the
        // user chose is not touched, because only the ticked case makes its own.
        QDir().rmdir(folder);  // no empty folder of nothing exported
    }
    if (!result.failed.isEmpty())
        m_port.tell(QStringLiteral("以下报表没有导出：%1").arg(result.failed.join(QStringLiteral("、"))));
    return result;
}

// A report paged by bill moves by whole bills: viewertag holds the number of the bill shown, so 3
// leads to 4 or 2. The ends of the range are not tested here, and showbill may be handed 0 or a
// number past the last bill.
void ReportBar::page(bool forward) {
    if (m_report.billpagecount == 0) {
        m_port.turnpage(forward);
        return;
    }
    const int current = m_report.viewertag.toInt();
    showbill(m_report, forward ? current + 1 : current - 1);
}

// The switch is set before the reload at the end, so that the report is built with it. Page
// numbering is also stored in the project, as "-1" or "0" in row 编页码; if that fails the user is
// told, but the switch still holds for the loaded report.
void ReportBar::toggle(const QString& name, bool on) {
    if (name == QLatin1String("butdj")) m_report.toggles.compositeprices = on;
    if (name == QLatin1String("butline")) m_report.toggles.boldgrid = on;
    if (name == QLatin1String("butblank")) m_report.toggles.blankrows = on;
    if (name == QLatin1String("butbh")) {
        m_report.toggles.pagenumbers = on;
        if (m_session.projectdb) {
            try {
                db::Database& db = *m_session.projectdb;
                const QString value = on ? QStringLiteral("-1") : QStringLiteral("0");
                // The row may not exist yet, and an UPDATE without a match changes nothing and
                // raises no error, so the count decides between UPDATE and INSERT.
                if (db.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '编页码'")).toInt() > 0)
                    db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = '编页码'"), {value});
                else
                    db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('编页码', ?)"), {value});
            } catch (const db::DbError& e) {
                m_port.tell(e.message());
            }
        }
    }
    reportstate().pagecounter = 1;
    loadselected(m_session, m_report, 1);
}

}  // namespace gj::reports
