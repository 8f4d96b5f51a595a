// The headless report command (gujia_report render) over a project a cost
// engineer priced in the window and saved: it prints what the window's
// report tab prints and its report bar exports (every bill of a report
// paged by bill, the reports whose events fill work tables, the sheets that
// read the project's quota library), never changes the project file, and
// says what it could not do with a failing exit.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <functional>
#include <QToolBar>

#include "../report_tab.h"
#include "platform/ui/desktop_open.h"
#include "reports/engine/xlsx_cells.h"
#include "reports/report_services.h"
#include "support/file_modes.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

struct Ran {
    int code = -1;
    QString output;
};

// `inchild` runs in the command's process before it starts (a modifier of
// QProcess: system calls only).
Ran reportcommand(const QStringList& args, const std::function<void()>& inchild = {}) {
    QProcess p;
    if (inchild) p.setChildProcessModifier(inchild);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("GUJIA_HOME"));
    // A runtime folder of its own, so that the output holds only what the
    // command says.
    const QString runtime = tempDir() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(GUJIA_BINARY_DIR "/bin/gujia_report"), args);
    if (!p.waitForFinished(90000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

QString readtext(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of a page dump that print the report's detail lines.
QStringList detaillines(const QString& dump) {
    QStringList out;
    for (const QString& line : dump.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("detail text"))) out << line;
    return out;
}

QByteArray bytesof(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook read back as the golden files hold it.
QString workbookdump(const QString& path) {
    QString error;
    const auto book = reports::readxlsx(path, &error);
    return book ? reports::dumpxlsx(*book) : QStringLiteral("(no workbook: %1)").arg(error);
}

class ReportCommand : public ReportTabEstimate {
protected:
    void TearDown() override {
        common::setFileChooser(nullptr);
        ui::setdocumentopener(nullptr);
        ReportTabEstimate::TearDown();
    }
    // The template file of a report of the project's catalogue.
    QString templateof(const QString& title) {
        const QString stored =
            session()->projectdb->scalar(QStringLiteral("SELECT path FROM bb WHERE mc = ? ORDER BY rowid"), {title}).toString();
        return reports::templatefile(stored).value_or(QString());
    }
    // The shown report exported by the report bar's tool (butexcel, butpdf)
    // into `file`.
    void exportshown(const char* tool, const QString& file) {
        common::setFileChooser(std::make_unique<OneFile>(file));
        ui::setdocumentopener([](const QString&) { return true; });
        QAction* a = window()->abar1(3)->findChild<QAction*>(QString::fromLatin1(tool));
        ASSERT_TRUE(a) << tool;
        a->trigger();
        settle();
        common::setFileChooser(nullptr);
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    }
};

// The bill estimate priced and saved; in its window the reports paged by
// bill (表-09: one bill a run) and those whose report events fill the work
// tables they read (per-bill resources, the unit's resource quantities) are
// exported from the report bar to a workbook and a PDF. The command over the
// saved file writes the same workbook and the same PDF text: every bill,
// numbered through the file, and the rows the events fill; it says nothing
// and the saved file is as it was.
TEST_F(ReportCommand, PrintsEveryBillAndTheWorkTablesAsTheReportBarExportsThem) {
    pricedestimate(true);
    if (HasFatalFailure() || HasFailure()) return;
    const QString saved = saveestimate();
    const QByteArray savedbytes = bytesof(saved);
    ASSERT_FALSE(savedbytes.isEmpty());
    openreporttab();
    const QStringList titles{QStringLiteral("工程量清单综合单价分析表"),
                             QStringLiteral("清单综合单价分析表(工料机)"),
                             QStringLiteral("工程量清单综合单价分析表(材料明细)"),
                             QStringLiteral("清单合价分析表"),
                             QStringLiteral("分部分项工料机汇总表(主材材料)"),
                             QStringLiteral("分部分项工料机汇总表(主材设备)"),
                             QStringLiteral("分部分项工料机汇总表(主材及设备)"),
                             QStringLiteral("分部分项工料机汇总表(分类)"),
                             QStringLiteral("分部分项工料机汇总表(不计设备)")};
    const QString out = tempDir() + QStringLiteral("/out");
    const QString exported = tempDir() + QStringLiteral("/导出");
    QDir().mkpath(exported);
    for (qsizetype k = 0; k < titles.size(); ++k) {
        const QString& title = titles[k];
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(showreport(title));
        const QString file = templateof(title);
        ASSERT_FALSE(file.isEmpty());
        const QString name = QStringLiteral("r%1").arg(k);
        exportshown("butexcel", exported + QLatin1Char('/') + name + QStringLiteral(".xlsx"));
        exportshown("butpdf", exported + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        if (HasFatalFailure()) return;
        const QString bar = workbookdump(exported + QLatin1Char('/') + name + QStringLiteral(".xlsx"));
        const QString barpdf = pdftext(exported + QLatin1Char('/') + name + QStringLiteral(".pdf"));

        const Ran ran = reportcommand({QStringLiteral("render"), file, saved, out, name, QStringLiteral("--home"), programFolder()});
        EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
        EXPECT_EQ(ran.output, QString());
        EXPECT_EQ(readtext(out + QLatin1Char('/') + name + QStringLiteral(".cells.txt")), bar);
        EXPECT_EQ(pdftext(out + QLatin1Char('/') + name + QStringLiteral(".pdf")), barpdf);
        // The rows the report events fill are printed.
        if (k > 0) {
            EXPECT_FALSE(detaillines(readtext(out + QLatin1Char('/') + name + QStringLiteral(".txt"))).isEmpty());
        }
        if (k == 0) {
            // 表-09: the three bills' pages, numbered through the file.
            const QStringList pages = barpdf.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            ASSERT_GE(pages.size(), 3);
            EXPECT_TRUE(pages.last().contains(QStringLiteral("第%1页 共%1页").arg(pages.size()))) << pages.last().toStdString();
            for (const char* code : {"010101003001", "011102003001", "011407001001"})
                EXPECT_TRUE(barpdf.contains(QLatin1String(code))) << code;
        }
    }
    EXPECT_EQ(bytesof(saved), savedbytes);
}

// What the command cannot do it says on standard error and ends with exit
// status 1, the project file unchanged: a project without the per-bill
// resource table (its report events cannot fill it), a report whose
// query reads a table no project has, a report whose query names a
// parameter it does not have, and a project file that is not there.
TEST_F(ReportCommand, WhatItCannotDoIsSaidAndItEndsWithAFailure) {
    pricedestimate(true);
    if (HasFatalFailure() || HasFailure()) return;
    const QString saved = saveestimate();
    openreporttab();
    const QString analysis = templateof(QStringLiteral("清单综合单价分析表(工料机)"));
    ASSERT_FALSE(analysis.isEmpty());
    // The saved project as another program left it: without the table of
    // per-bill resources (rcjsl1) the analysis fills.
    const QString altered = tempDir() + QStringLiteral("/缺表.vxqd");
    ASSERT_TRUE(QFile::copy(saved, altered));
    {
        db::Database d;
        d.open(altered, db::OpenMode::ReadWrite);
        d.execute(QStringLiteral("DROP TABLE rcjsl1"));
        d.close();
    }
    // The analysis with another query.
    const auto withquery = [&](const QString& name, const QString& query) {
        QFile in(analysis);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
        root.insert(QStringLiteral("query"), query);
        const QString path = tempDir() + QLatin1Char('/') + name + QStringLiteral(".vxbb");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(root).toJson());
        return path;
    };
    struct Case {
        const char* what;
        QString templatefile, project, said;
    };
    const Case cases[] = {
        {"a work table missing", analysis, altered, QStringLiteral("不能重建工作表[rcjsl1]")},
        {"a query that cannot run", withquery(QStringLiteral("无表"), QStringLiteral("select mc as 名称 from 没有这个表")), saved,
         QStringLiteral("查询不能执行")},
        {"an unknown parameter", withquery(QStringLiteral("无参数"), QStringLiteral("select mc as 名称 from tjb where mc=[没有这个参数]")),
         saved, QStringLiteral("没有这个参数")},
        {"no project file", analysis, tempDir() + QStringLiteral("/没有的工程.vxqd"), QStringLiteral("不存在")},
    };
    const QString out = tempDir() + QStringLiteral("/out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = bytesof(c.project);
        const Ran ran = reportcommand({QStringLiteral("render"), c.templatefile, c.project, out, QStringLiteral("r"),
                                       QStringLiteral("--home"), programFolder()});
        EXPECT_EQ(ran.code, 1) << ran.output.toStdString();
        EXPECT_TRUE(ran.output.contains(c.said)) << ran.output.toStdString();
        // Said of the user's file, not of the copy the command reads.
        EXPECT_FALSE(ran.output.contains(QStringLiteral("~$"))) << ran.output.toStdString();
        EXPECT_EQ(bytesof(c.project), before);
    }
}

// The power line's site transport sheets: the window's report tab prints
// the foundations' steel (0.864 t and 5.000 t by weight class) and the
// trucks' quantities; the command over the saved line prints the same
// lines, its quota library found in the program folder (--home), else in
// the one its template comes from. Without the library it says so, and
// fails.
TEST_F(ReportCommand, TheLinesSiteTransportSheetsPrintWhatTheWindowPrints) {
    pricedline();
    if (HasFatalFailure() || HasFailure()) return;
    const QStringList titles{QStringLiteral("送电工程工地运输重量计算表"), QStringLiteral("送电工程工地运输工程量计算表")};
    QList<QStringList> shown;
    openreporttab();
    for (const QString& title : titles) {
        ASSERT_TRUE(showreport(title));
        shown << detaillines(reports::dumppages(shownpages()));
        ASSERT_FALSE(shown.last().isEmpty()) << title.toStdString();
    }
    EXPECT_TRUE(shown[0].join('\n').contains(QStringLiteral("\"0.864\""))) << shown[0].join('\n').toStdString();
    EXPECT_TRUE(shown[0].join('\n').contains(QStringLiteral("\"5.000\""))) << shown[0].join('\n').toStdString();
    const QString saved = saveestimate();
    ASSERT_TRUE(QFile::exists(saved));
    const QString out = tempDir() + QStringLiteral("/out");
    for (qsizetype k = 0; k < titles.size(); ++k) {
        SCOPED_TRACE(titles[k].toStdString());
        const QString file = programFolder() + QStringLiteral("/报表文件/") + titles[k] + QStringLiteral(".vxbb");
        // The program folder named, and the one the template stands in.
        for (const QStringList& home : {QStringList{QStringLiteral("--home"), programFolder()}, QStringList{}}) {
            SCOPED_TRACE(home.join(' ').toStdString());
            QDir(out).removeRecursively();
            const Ran ran = reportcommand(QStringList{QStringLiteral("render"), file, saved, out} + home);
            ASSERT_EQ(ran.code, 0) << ran.output.toStdString();
            EXPECT_EQ(detaillines(readtext(out + QLatin1Char('/') + titles[k] + QStringLiteral(".txt"))), shown[k]);
        }
    }
    // A template away from any program folder, no folder named: the
    // command says why the sheet prints nothing.
    const QString lone = tempDir() + QStringLiteral("/运输重量.vxbb");
    ASSERT_TRUE(QFile::copy(programFolder() + QStringLiteral("/报表文件/送电工程工地运输重量计算表.vxbb"), lone));
    const Ran ran = reportcommand({QStringLiteral("render"), lone, saved, out});
    EXPECT_EQ(ran.code, 1) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("定额库"))) << ran.output.toStdString();
    EXPECT_TRUE(detaillines(readtext(out + QStringLiteral("/运输重量.txt"))).isEmpty());
}

// Whether the kernel refuses `how` ("<" read, ">>" write) on `file` to a
// process held to the files' modes, as it refuses the command's.
bool refusedtochild(const QString& file, const char* how) {
    QProcess p;
    p.setChildProcessModifier(holdchildtofilemodes);
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec 3%1\"$0\"").arg(QLatin1String(how)), file});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0;
}

// The command held to the files' modes, as a user who is not root runs it:
// a program folder whose quota library the user may not write (a shared,
// read-only installation) prints the line's site transport sheet as one
// the user may write, and says nothing; a project file the user may not
// read (mode 000) is told as such, not as damaged; a damaged library is
// told with what is wrong with it (the box's detail) after the headline.
TEST_F(ReportCommand, WhatTheUserMayNotReadOrWriteIsToldAsSuchAndAReadOnlyLibraryPrints) {
    pricedline();
    if (HasFatalFailure() || HasFailure()) return;
    const QString saved = saveestimate();
    ASSERT_TRUE(QFile::exists(saved));
    const QString title = QStringLiteral("送电工程工地运输重量计算表");
    const QString file = programFolder() + QStringLiteral("/报表文件/") + title + QStringLiteral(".vxbb");
    const QString out = tempDir() + QStringLiteral("/out");
    const QStringList render{QStringLiteral("render"), file, saved, out, title, QStringLiteral("--home"), programFolder()};
    const Ran writable = reportcommand(render);
    ASSERT_EQ(writable.code, 0) << writable.output.toStdString();
    const QStringList printed = detaillines(readtext(out + QLatin1Char('/') + title + QStringLiteral(".txt")));
    ASSERT_FALSE(printed.isEmpty());

    const QString libraries = programFolder() + QStringLiteral("/定额文件");
    const QString library = session()->libraries.quotalibpath;
    ASSERT_TRUE(library.startsWith(libraries)) << library.toStdString();
    const QByteArray librarybytes = bytesof(library);
    const auto setmodes = [&](QFile::Permissions files, QFile::Permissions folder) {
        for (const QFileInfo& f : QDir(libraries).entryInfoList(QDir::Files)) QFile::setPermissions(f.absoluteFilePath(), files);
        QFile::setPermissions(libraries, folder);
    };
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto restore = qScopeGuard([&] {
        setmodes(readable | QFile::WriteOwner, readable | enterable | QFile::WriteOwner);
        QFile::setPermissions(saved, readable | QFile::WriteOwner);
    });
    {
        SCOPED_TRACE("a read-only quota library");
        setmodes(readable, readable | enterable);
        ASSERT_TRUE(refusedtochild(library, ">>")) << "the kernel lets the command write a file of mode 0444";
        QDir(out).removeRecursively();
        const Ran ran = reportcommand(render, holdchildtofilemodes);
        EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
        EXPECT_EQ(ran.output, QString());
        EXPECT_EQ(detaillines(readtext(out + QLatin1Char('/') + title + QStringLiteral(".txt"))), printed);
        EXPECT_EQ(bytesof(library), librarybytes);
        setmodes(readable | QFile::WriteOwner, readable | enterable | QFile::WriteOwner);
    }
    {
        SCOPED_TRACE("a project file of mode 000");
        QFile::setPermissions(saved, {});
        ASSERT_TRUE(refusedtochild(saved, "<")) << "the kernel lets the command read a file of mode 000";
        const Ran ran = reportcommand(render, holdchildtofilemodes);
        EXPECT_EQ(ran.code, 1) << ran.output.toStdString();
        EXPECT_TRUE(ran.output.contains(QStringLiteral("工程文件不能复制"))) << ran.output.toStdString();
        EXPECT_TRUE(ran.output.contains(QStringLiteral("没有读取的权限"))) << ran.output.toStdString();
        EXPECT_FALSE(ran.output.contains(QStringLiteral("损坏"))) << ran.output.toStdString();
        QFile::setPermissions(saved, readable | QFile::WriteOwner);
    }
    {
        SCOPED_TRACE("a damaged quota library");
        {
            QFile f(library);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("这不是定额库。").repeated(200));
        }
        const Ran ran = reportcommand(render);
        {
            QFile f(library);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(librarybytes);
        }
        EXPECT_EQ(ran.code, 1) << ran.output.toStdString();
        const QStringList lines = ran.output.split(QLatin1Char('\n'));
        const qsizetype headline = lines.indexOf(QStringLiteral("定额文件格式不对，请与当地代理商联系！"));
        ASSERT_GE(headline, 0) << ran.output.toStdString();
        ASSERT_GT(lines.size(), headline + 1) << ran.output.toStdString();
        EXPECT_TRUE(lines[headline + 1].contains(QStringLiteral("已损坏"))) << ran.output.toStdString();
        EXPECT_TRUE(lines[headline + 1].contains(QDir::toNativeSeparators(library))) << ran.output.toStdString();
    }
}

}  // namespace
}  // namespace gj::test
