// A fee line's base in words: its formula named by the project's names for
// its variables and lines, and the shipped fee tables carrying their words.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/files/program_folder.h"
#include "reports/base_words.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;

namespace {

class BaseWordsTest : public test::ProjectSheets {};

// Over the fee summary of the demo unit (lines 1 … 6: 分部分项工程费,
// 措施项目费, 其他项目费, 规费, 税金, 工程造价).
TEST_F(BaseWordsTest, EveryCodeOfAFormulaIsNamed) {
    BaseWords names(d(), 3);
    names.uselines("hzb", 0);
    const struct {
        const char *formula, *words;
    } cases[] = {
        {"zjf", "分部分项合计"},
        {"ZJF", "分部分项合计"},
        {"jzjf+qsf+dlf", "单价措施项目费+总价措施项目费+其他措施费"},
        {"F1+F2", "分部分项工程费+措施项目费"},
        {"F1:F5", "分部分项工程费至税金之和"},
        {"F3:F3", "其他项目费"},
        {"F9+1", "第9项+1"},  // a line the table lacks
        // A name's "-" is no minus; a term +0 says nothing.
        {"zzj-sbf-jsbf+0", "工程造价-设备费-设备费（措施）"},
        {"F1+0-F2", "分部分项工程费-措施项目费"},
        {"0", "0"},
        {"(rgf+jxf)*1.5/2", "(人工费+机械费)×1.5÷2"},
        // Labels and lookups stand as written; a code named nowhere too.
        {"zjf*[系数 zjf]", "分部分项合计×[系数 zjf]"},
        {"xyz+1", "xyz+1"},
        {"jzmj", "建筑面积(m2)"},  // the project information's field
        {"分部分项工程费", "分部分项工程费"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.words(QString::fromUtf8(c.formula)), QString::fromUtf8(c.words)) << c.formula;
    // The line's own words go first.
    EXPECT_EQ(names.base(" 自有说明 ", "zjf"), "自有说明");
    EXPECT_EQ(names.base("", "zjf"), "分部分项合计");
    // Another table's row references name its own lines.
    names.uselines("csxmb");
    EXPECT_EQ(names.words("F1+F3"), "安全文明施工费+二次搬运费");
}

// The unit's own variable names before the project's, and for a code no
// table names the program's notes on its variables (变量说明.txt).
TEST_F(BaseWordsTest, NamesComeFromTheUnitThenTheProjectThenTheNotes) {
    files::ProgramFolder::install(test::dataBuild());
    d().execute("UPDATE xtbl SET mc = '本单位的直接费' WHERE glid = 3 AND bl = 'zjf'");
    d().execute("DELETE FROM xtbl WHERE glid = 3 AND bl = 'lxf'");
    d().execute("DELETE FROM xtbl WHERE bl = 'zzjc'");
    BaseWords names(d(), 3);
    EXPECT_EQ(names.words("zjf+lxf+zzjc"), "本单位的直接费+规费项目合计+总价差");
}

// The measure and other-measure lines of every shipped template carry their
// base in words, none of them a code.
TEST(ShippedFeeTables, EveryMeasureLineCarriesItsBaseInWords) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const char* name : {"演示清单计价", "演示定额预算", "演示送电线路", "变电预算模板", "变电预算模板(06)"}) {
        SCOPED_TRACE(name);
        project::ProjectSession s(0);
        db::Database& d = test::templatecopy(s, QString::fromUtf8(name));
        int lines = 0;
        for (const char* table : {"csxmb", "qtcsf"})
            for (db::Recordset rs = d.query(QStringLiteral("SELECT mc, gs1 FROM %1 WHERE trim(coalesce(gs, '')) <> ''")
                                                .arg(QLatin1String(table)));
                 !rs.eof(); rs.moveNext(), ++lines) {
                const QString words = rs.text(QStringLiteral("gs1")).trimmed();
                EXPECT_FALSE(words.isEmpty()) << table << " " << rs.text(QStringLiteral("mc")).toStdString();
                EXPECT_FALSE(words.contains(latin)) << words.toStdString();
            }
        EXPECT_GT(lines, 0);
    }
}

// A power budget names its variables by what they hold there: sheet 10 the
// installation works (not a building project's measures), the measure
// table the other costs; its project summary's bases read so.
TEST(ShippedFeeTables, APowerBudgetNamesItsInstallationWorks) {
    project::ProjectSession s(0);
    db::Database& d = test::templatecopy(s, QStringLiteral("变电预算模板"));
    BaseWords names(d, 3);
    names.uselines("xmb");
    QStringList bases;
    for (db::Recordset rs = d.query("SELECT gs FROM xmb WHERE glid = 3 ORDER BY LayerID"); !rs.eof(); rs.moveNext())
        bases << names.words(rs.text("gs"));
    EXPECT_EQ(bases, (QStringList{"建筑工程合计", "安装工程合计", "设备费+设备费（安装）", "其他费用合计",
                                  "建筑年价差+安装年价差", "建筑工程费+安装工程费+设备购置费+其他费用+编制年价差"}));
    EXPECT_EQ(names.words("jrgjc+jcljc+jjxjc"), "安装人工价差+安装材料价差+安装机械价差");
    // The commissioning groups by the names of their headings.
    EXPECT_EQ(names.words("DTTS+STTS+ZTTS"), "单体调试+分系统调试+整套启动调试");
}

}  // namespace
