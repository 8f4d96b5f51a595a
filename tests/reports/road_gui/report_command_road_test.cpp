// The headless report command (gujia_report render) over a project a cost
// engineer priced in the window and saved: it prints what the window's
// report tab prints, the sheets that read the project's quota library
// among them.
#include <QDir>
#include <QFile>
#include <QProcess>

#include "../report_tab.h"

namespace gj::test {
namespace {

struct Ran {
    int code = -1;
    QString output;
};

Ran reportcommand(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("GUJIA_HOME"));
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

class ReportCommand : public ReportTabEstimate {};

// The power line's site transport sheets: the window's report tab prints
// the foundations' steel (0.864 t and 5.000 t by weight class) and the
// trucks' quantities; the command over the saved line prints the same
// lines, its quota library found in the program folder (--home), else in
// the one its template comes from. Without the library it says so.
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
    EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.contains(QStringLiteral("定额库"))) << ran.output.toStdString();
    EXPECT_TRUE(detaillines(readtext(out + QStringLiteral("/运输重量.txt"))).isEmpty());
}

}  // namespace
}  // namespace gj::test
