// Golden files: the headless report command renders every case of
// tests/fixtures/reports/golden over the fixture project; the pages' text
// dump and the workbook (read back here through the zip reader) must match
// the references, and the PDF must embed its font and hold the text. The
// references change only through `cmake --build build --target update_golden`.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "reports/engine/xlsx_cells.h"
#include "support/golden.h"
#include "support/test_support.h"

using namespace gj;

namespace {

const QString kCases = QStringLiteral(GUJIA_SOURCE_DIR "/tests/fixtures/reports/golden");

// The defaults describe a program that gave no result: code -1 can't pass the checks for 0 below.
struct Ran {
    int code = -1;
    QString output;
};

// Runs a program to its end and returns its exit code with stdout and stderr in one string, so a
// failed check can print the error text. The offscreen platform lets Qt programs run without a
// display.
Ran run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that can't start or runs past 90 seconds comes back as code -1 with empty output.
    if (!p.waitForFinished(90000)) return {};
    // The exit code means nothing after a crash, so a crash is reported as -1 too.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// A file that can't be opened reads as an empty string, the same as an empty file; the callers
// check for emptiness.
QString readtext(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList cases() {
    QStringList names;
    for (const QString& line : readtext(kCases + QStringLiteral("/cases.txt")).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Only the word before the first space is the case name: "abc 1 2" gives "abc". Blank
        // lines and lines starting with # are skipped.
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('#'))) names << t.section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

}  // namespace

TEST(GoldenReports, RenderedPagesWorkbooksAndPdfsMatchTheReferences) {
    const QString work = test::tempDir();
    const QString project = work + QStringLiteral("/project.vxqd");
    const Ran made = run(QStringLiteral(GUJIA_BINARY_DIR "/bin/gujia_mkdb"), {project, kCases + QStringLiteral("/project.sql")});
    ASSERT_EQ(made.code, 0) << made.output.toStdString();
    const QString out = work + QStringLiteral("/out");
    const Ran rendered =
        run(QStringLiteral(GUJIA_BINARY_DIR "/bin/gujia_report"), {QStringLiteral("golden"), kCases, project, out});
    ASSERT_EQ(rendered.code, 0) << rendered.output.toStdString();

    const QStringList names = cases();
    // Without this check a missing or empty cases.txt would let the test pass with nothing
    // compared.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString dump = readtext(out + QLatin1Char('/') + name + QStringLiteral(".txt"));
        // A failed ASSERT ends the whole test, so later cases go unchecked; a failed EXPECT lets
        // the loop go on.
        ASSERT_FALSE(dump.isEmpty());
        EXPECT_TRUE(test::matchesgolden(dump.toUtf8(), QStringLiteral("reports/golden/") + name + QStringLiteral(".txt")));

        QString error;
        const auto book = reports::readxlsx(out + QLatin1Char('/') + name + QStringLiteral(".xlsx"), &error);
        ASSERT_TRUE(book) << error.toStdString();
        const QString cells = reports::dumpxlsx(*book);
        EXPECT_TRUE(test::matchesgolden(cells.toUtf8(), QStringLiteral("reports/golden/") + name + QStringLiteral(".cells.txt")));

        const QString pdf = out + QLatin1Char('/') + name + QStringLiteral(".pdf");
        const Ran fonts = run(QStringLiteral("pdffonts"), {pdf});
        ASSERT_EQ(fonts.code, 0) << fonts.output.toStdString();
        // pdffonts prints two heading lines before its fonts.
        const QStringList fontlines = fonts.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(fontlines.isEmpty());
        for (const QString& line : fontlines) EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
        const Ran text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_EQ(text.code, 0);
        // Every text of the first page's dump is in the PDF (blanks aside).
        QString plain = text.output;
        // pdftotext breaks and spaces lines by page layout, so both sides are compared without
        // whitespace.
        plain.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& line : dump.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("page 2 "))) break;
            const qsizetype quote = line.indexOf(QLatin1Char('"'));
            if (quote < 0 || !line.contains(QLatin1String(" text "))) continue;
            // Takes what follows the first quote and drops the closing one.
            QString t = line.mid(quote + 1);
            t.chop(1);
            // A line break in the dump is a backslash and an n, which \s doesn't match, so it is
            // removed separately: "ab\n c" becomes "abc".
            t.replace(QLatin1String("\\n"), QString()).remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(plain.contains(t)) << t.toStdString();
        }
    }
}
