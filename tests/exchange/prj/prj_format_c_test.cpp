// A cost file with Information and projectlist (no GC): a new project with
// its information, other costs, unit rows, items with supplementary-quota
// completion, main materials and equipment, and fee programs; the equipment
// files when the file gives no freight rate.
#include "prj_fixture.h"
#include "project/password.h"
#include "project/settings_tables.h"

namespace gj::test {
namespace {

class PrjFormatC : public PrjFixture {
protected:
    QStringList rows(db::Database& d, const QString& sql, const QVariantList& params = {}) { return rowsof(d, sql, params); }
};

TEST_F(PrjFormatC, NewProjectWithUnitRowsItemsResourcesAndFeePrograms) {
    const exchange::PrjResult r = run(prjfile(QStringLiteral("line"), QStringLiteral("某线路")));
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(r.format, exchange::PrjFormat::C);
    EXPECT_EQ(r.sheet, 10);
    EXPECT_EQ(dialog.presets.specialty, 2);
    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);

    // The interface row of 送电 and the file's library name.
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("定额库")), QStringLiteral("电力预算 建筑工程(2001)"));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT bl, nr FROM gcxx WHERE lower(bl) IN ('ysmc', 'ysbh', 'zbr', 'bzdw', 'tbr', "
                                     "'bzsj') ORDER BY lower(bl)")),
              (QStringList{"BZDW|某设计院", "BZSJ|2021-03-04", "tbr|某送变电公司", "ysbh|XL-01", "ysmc|某110kV线路工程",
                           "zbr|某供电局"}));
    const QString password = project::readxtxx(d, QStringLiteral("密码")).value_or(QString());
    EXPECT_TRUE(project::ispasswordhash(password));
    EXPECT_TRUE(project::verifypassword(password, QStringLiteral("secret")));

    // Other costs of the first ProjectNo only; an empty name uses up its id;
    // "*" rates × 100; T-terms through Type; Price for a numeric txtPrice;
    // name rules; the total row; sums of sub-rows (one, or the direct ones).
    EXPECT_EQ(rows(d, QStringLiteral("SELECT id, coalesce(bl, ''), mc, coalesce(lb, ''), coalesce(gs, ''), "
                                     "coalesce(fl, ''), hj, coalesce(st, ''), coalesce(gs1, '') FROM csxmb WHERE syid = 3 "
                                     "ORDER BY id")),
              (QStringList{"1|1|建设场地征用费|费用|30000||0|_1|按实",
                           "3|3|项目管理费|费用|dergf+dergf|15|0|_2|",
                           "4|4|技术服务费||F5+F6||0|_3|",
                           "5|4-1|勘察费|计算|KCF||0||",
                           "6|4-2|设计费|计算|SJF||0||",
                           "7|5|调试费||F8||0|_4|",
                           "8|5-1|分系统调试|定额|STTS||0||",
                           "9|6|预备费|费用|zjf||0|_5|",
                           "10||合计||F1+F3+F4+F7+F9||-1||1+2+3+4+5+6"}));
    EXPECT_TRUE(r.report.skipped().join('\n').contains(QStringLiteral("T99")));

    // Unit rows by Brother, items by ProjectNo and PrintID, main-material
    // and equipment rows, the skipped 无子目主材及设备, levels.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT t.mc, t.lb, t.lbid, coalesce(t.deh, ''), coalesce(t.fy, ''), "
                                     "coalesce(t.zj, ''), t.gcl, t.syid FROM tjb t WHERE t.glid = 3 AND t.bg = 10 "
                                     "ORDER BY t.syid, t.id")),
              (QStringList{"某110kV线路|工程|0||||12.5|1",
                           "（一） 基础工程|单项|1||||1|2",
                           "土方开挖|子目|2|YX1-1|10|1|10|2",
                           "（二） 架线工程|单项|1||||1|3",
                           "补充基础|子目|2|BC-1|10|2|5|3",
                           "角钢塔|主材|2|GT1/2-3||3|2|4",
                           "变压器|设备|2|SB/1-4|0|4|1|5",
                           "导线架设|子目|2|YX2-1|11|5|3|6",
                           "变压器|设备|2|M910-1|29|6|2|7",
                           "导线架设|设备|2|M810-2|28|7|1|8"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT t.deh, h.cjid, h.mc, coalesce(h.xhgg, ''), h.cjlb, h.shl, coalesce(h.dedj, ''), "
                                     "coalesce(h.scdj, ''), h.sc, coalesce(h.note, '') FROM hlb h JOIN tjb t ON t.id = h.id "
                                     "WHERE t.glid = 3 AND t.bg = 10 ORDER BY t.syid, t.id, h.stid")),
              (QStringList{"YX1-1|R1|普工||1|0.8|60|90|-1|", "YX1-1|J1|土方开挖||3|0.05|700|750|-1|",
                           "BC-1|R1|普工||1|2|50|80|-1|", "BC-1|C1|水泥|P.O 42.5|2|2.5|20|22|-1|",
                           "BC-1|bc-2|补充基础||4|1|||0|",
                           // labour rate 1.1 × 100 − 100; material even; machine rate 2 × 10 − 0
                           "BC-1|rgtz|人工费||1|10|1|1|-1|", "BC-1|jxtz|机械费||3|20|1|1|-1|",
                           "GT1/2-3|GT1/2-3|角钢塔||5|1|4500|4500|-1|甲供材",
                           "SB/1-4|sb10-1|变压器||6|1|80000|80000|-1|甲供设备",
                           "M910-1|M910-1|变压器|SZ11|6|1|30000|31000|-1|",
                           "M810-2|M810-2|导线架设||6|1|5000|5000|-1|"}));

    // Fee programs: files 10 and 11 for the two ProjectNo groups, JXC
    // without rate at 0, zero fee bases gone, the SBF rate into file 30.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT id, mc FROM fylist WHERE glid = 3 AND lb = 10 ORDER BY id")),
              (QStringList{"10|安装取费10", "11|安装取费11"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT \"row\", mc, mc1, coalesce(gs, ''), coalesce(fl1, ''), coalesce(dh, ''), "
                                     "coalesce(note, '') FROM zjb WHERE glid = 3 AND fy = '10' ORDER BY \"row\"")),
              (QStringList{"1|直接费|1|rgf*gcl+clf*gcl+jxf*gcl|||RGF+CLF+JXF", "2|措施费|2|F1*1|2||[1]*1",
                           "3|机械调整|3|jxf*gcl|0||JXC", "4|设备|4|0|1.5||SBF",
                           "5|合计|5|F1:F3+rgf*gcl||hj|F1:F3+RGF+DLF", "6|单价| |hj/gcl||dj|",
                           "7|材机系数调整| |(clf+jxf)*gcl|0|jctz|"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT \"row\", coalesce(gs, ''), coalesce(dh, '') FROM zjb WHERE glid = 3 "
                                     "AND fy = '11' AND \"row\" <= 2 ORDER BY \"row\"")),
              (QStringList{"1|rgf*gcl|", "2|F1|hj"}));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE glid = 3 AND fy = '30' AND fl1 IS NOT NULL")).toString(),
              QStringLiteral("1.5"));
}

// Without SBF and ZSB rates the general equipment moves to file 28; with
// 导入所用费用取费 unticked only the first group is a fee file and nothing
// is attached to it; sheet 1 and an unlisted library.
TEST_F(PrjFormatC, WithoutRatesEquipmentMovesToTheFileWithoutFreight) {
    dialog.kind = 0;
    dialog.specialty = 1;  // 变电: the file's library is not listed for it
    dialog.boxes[3] = false;
    const exchange::PrjResult r = run(
        prjfile(QStringLiteral("line"), QStringLiteral("某线路"),
                QStringLiteral("DELETE FROM CostList WHERE Base = 'SBF'; UPDATE WorkList SET QuotaID = 'SB1' WHERE Number = 104;")));
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(r.sheet, 1);
    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("定额库")), QStringLiteral("电力建设工程概预算定额(2006)送电"));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT id, mc FROM fylist WHERE glid = 3 AND lb = 1 ORDER BY id")),
              (QStringList{"1|建筑取费1"}));
    // SB1 holds no "/": an item carrying an equipment row of its own (file
    // 30, moved to 28), the other equipment by PriceType.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT deh, coalesce(fy, '') FROM tjb WHERE glid = 3 AND bg = 1 AND lbid > 1 "
                                     "ORDER BY syid, id")),
              (QStringList{"YX1-1|", "BC-1|", "GT1/2-3|", "SB1|", "sb1-1|28", "YX2-1|", "M91-1|29", "M81-2|28"}));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND fy = '30'")).toInt(), 0);
}

// Into the open project: only the chosen sheet of the current unit and that
// unit's other costs change; the project's information, its other unit and
// its other sheets stay; the window shows the sheet priced, machine prices
// by hand.
TEST_F(PrjFormatC, IntoTheOpenProjectOnlyTheChosenSheetOfTheUnitChanges) {
    auto s = savedpower06project();
    db::Database& d = *s->projectdb;
    const QStringList otherunit = rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 4")) +
                                  rows(d, QStringLiteral("SELECT * FROM fylist WHERE glid = 4")) +
                                  rows(d, QStringLiteral("SELECT * FROM csxmb WHERE syid = 4"));
    const QStringList sheet1 = rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 3 AND bg = 1"));
    const QStringList information = rows(d, QStringLiteral("SELECT * FROM gcxx ORDER BY rowid")) +
                                    rows(d, QStringLiteral("SELECT * FROM xtxx WHERE mc IN ('定额库', '密码')"));
    dialog.kind = 1;  // 安装工程
    prompts().answer(ui::Answer::Yes);
    const exchange::PrjResult r = run(prjfile(QStringLiteral("line"), QStringLiteral("某线路")), s.get());
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(r.format, exchange::PrjFormat::C);
    EXPECT_FALSE(r.newproject);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("导入数据是否直接导入数据到本工程中!")});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::QuestionInformation);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(QDir(myprojects()).entryList(QDir::Files).isEmpty());

    EXPECT_EQ(rows(d, QStringLiteral("SELECT mc, lb, coalesce(deh, '') FROM tjb WHERE glid = 3 AND bg = 10 AND lbid > 0 "
                                     "ORDER BY syid, id")),
              (QStringList{"（一） 基础工程|单项|", "土方开挖|子目|YX1-1", "（二） 架线工程|单项|", "补充基础|子目|BC-1",
                           "角钢塔|主材|GT1/2-3", "变压器|设备|SB/1-4", "导线架设|子目|YX2-1", "变压器|设备|M910-1",
                           "导线架设|设备|M810-2"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 3 AND bg = 1")), sheet1);
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 4")) +
                  rows(d, QStringLiteral("SELECT * FROM fylist WHERE glid = 4")) +
                  rows(d, QStringLiteral("SELECT * FROM csxmb WHERE syid = 4")),
              otherunit);
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM gcxx ORDER BY rowid")) +
                  rows(d, QStringLiteral("SELECT * FROM xtxx WHERE mc IN ('定额库', '密码')")),
              information);
    // The unit's other costs are the file's.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT mc FROM csxmb WHERE syid = 3 ORDER BY id")),
              (QStringList{"建设场地征用费", "项目管理费", "技术服务费", "勘察费", "设计费", "调试费", "分系统调试",
                           "预备费", "合计"}));

    EXPECT_EQ(s->cursheet, 10);
    EXPECT_EQ(s->optionflags[13], -1);
    EXPECT_GE(s->window.mstj(10)->rowCount(), 10);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND bg = 10 AND deh = 'YX1-1'")).toDouble(), 0.0);
}

// Every way the import stops before it is done leaves the open project as
// it was and 我的工程文件 without the new file or its temporary one; an
// earlier file of the new project's name stays whole.
TEST_F(PrjFormatC, RefusalsLeaveTheProjectsAsTheyWere) {
    auto s = savedpower06project();
    const QStringList before = snapshot(*s->projectdb);
    const QString good = prjfile(QStringLiteral("line"), QStringLiteral("线路"));
    const QString noinformation = prjfile(QStringLiteral("line"), QStringLiteral("无信息"), QStringLiteral("DELETE FROM Information;"));
    const QString nounits = prjfile(QStringLiteral("line"), QStringLiteral("空线路"), QStringLiteral("DELETE FROM projectlist;"));
    const QString earlier = myprojects() + QStringLiteral("/空线路.vxqd");
    struct Case {
        const char* what;
        QString file;
        bool window;
        QList<ui::Answer> answers;
        bool earlierfile;  // a file of the new project's name is there
        int dialogs;
        const char* told;  // part of the message; empty: nothing told
    };
    const QList<Case> cases = {
        {"into the window, answered No", good, true, {ui::Answer::No}, false, 0, ""},
        {"into the window, the dialog cancelled", good, true, {ui::Answer::Yes}, false, 1, ""},
        {"into the window, no unit rows", nounits, true, {ui::Answer::Yes}, false, 1, "没有工程项目"},
        {"new project, no Information row", noinformation, false, {}, false, 0, "没有工程信息"},
        {"new project, no unit rows", nounits, false, {}, false, 1, "没有工程项目"},
        {"new project over an earlier file, no unit rows", nounits, false, {ui::Answer::Yes}, true, 1, "没有工程项目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(myprojects()).removeRecursively();
        QDir().mkpath(myprojects());
        if (c.earlierfile) {
            QFile old(earlier);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier project");
        }
        prompts().clear();
        for (ui::Answer a : c.answers) prompts().answer(a);
        dialog = {};
        dialog.cancel = QByteArray(c.what).contains("cancelled");
        const exchange::PrjResult r = run(c.file, c.window ? s.get() : nullptr);
        EXPECT_FALSE(r.imported);
        EXPECT_EQ(dialog.shown, c.dialogs);
        EXPECT_EQ(snapshot(*s->projectdb), before);
        const QStringList left = QDir(myprojects()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, c.earlierfile ? QStringList{QStringLiteral("空线路.vxqd")} : QStringList()) << left.join(' ').toStdString();
        if (c.earlierfile) {
            EXPECT_EQ(digest(earlier), QCryptographicHash::hash("earlier project", QCryptographicHash::Sha256));
        }
        const QStringList told = prompts().texts().mid(int(c.answers.size()));
        if (*c.told) {
            EXPECT_TRUE(told.size() == 1 && told.first().contains(QString::fromUtf8(c.told))) << told.join('\n').toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        }
    }
}

}  // namespace
}  // namespace gj::test
