// The shipped information-page reports (cover and notes) over the demo
// project: loaded from the catalogue as the report tab loads them, their
// page read from the project's page rows or the shipped page files, their
// fields filled from the report's parameters, printed without records.
#include <QTextDocument>

#include "platform/files/program_folder.h"
#include "reports/engine/report_pages.h"
#include "reports/report_services.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::reports;

namespace {

struct InfoPageReports : ::testing::Test {
    project::ProjectSession s{0};
    ProjectReport report;

    void SetUp() override {
        files::ProgramFolder::install(test::dataBuild());
        test::templatecopy(s, QStringLiteral("演示清单计价"));
        s.pricingmode = 2;
        s.curunit = 3;
        reportstate() = {};
    }
    void TearDown() override { reportstate() = {}; }

    // The report of the catalogue, loaded and run as a click on its node.
    void show(const QString& title) {
        s.window.reportselected = project::ProjectWindowState::ReportNode{QStringLiteral("k0-2"), title, false};
        ASSERT_EQ(loadselected(s, report, 0), ViewLoad::Loaded) << title.toStdString();
    }
    // The plain text of the rich-text items printed on the pages.
    QString printed() const {
        QString out;
        for (const Page& page : report.pages())
            for (const PageItem& item : page.items)
                if (item.kind == PageItem::Kind::RichText) {
                    QTextDocument doc;
                    doc.setHtml(item.text);
                    out += doc.toPlainText();
                }
        return out;
    }
};

}  // namespace

TEST_F(InfoPageReports, TheCoverPrintsItsPageWithTheProjectsValues) {
    // A priced unit.
    s.projectdb->execute(QStringLiteral("UPDATE xtbl SET je = 123456.78 WHERE glid = 3 AND bl = 'zzj'"));
    // The shipped page file, found in 用户报表.
    show(QStringLiteral("封面"));
    EXPECT_EQ(report.recordcount(), 0);
    EXPECT_EQ(report.pagecount(), 1);
    EXPECT_EQ(printed().simplified(),
              QStringLiteral("演示单项工程 工程造价：123456.78 元 招标人：演示建设单位 编制单位：演示造价咨询公司 （演示页面）"));
    // The page as the project stores it after editing, an unknown field left out.
    s.projectdb->execute(QStringLiteral("UPDATE gcxxtree SET nr = ? WHERE syid = '01'"),
                         {QStringLiteral("<p>&lt;#YSMC#&gt;投标总价&lt;#zzj#&gt;元&lt;#没有#&gt;</p>")});
    show(QStringLiteral("封面"));
    EXPECT_EQ(printed().simplified(), QStringLiteral("演示单项工程投标总价123456.78元"));
    // No page row: the report's own page.
    s.projectdb->execute(QStringLiteral("DELETE FROM gcxxtree WHERE syid = '01'"));
    show(QStringLiteral("封面"));
    EXPECT_EQ(printed().simplified(), QStringLiteral("演示单项工程 工程造价：123456.78 元 编制单位：演示造价咨询公司"));
}

TEST_F(InfoPageReports, ThePageFillsTheWorksBasicInformation) {
    // The works' area and region class as the project's information page
    // holds them, on a page the user wrote.
    s.projectdb->execute(QStringLiteral("UPDATE gcxxtree SET nr = ? WHERE syid = '01'"),
                         {QStringLiteral("<p>建筑面积 &lt;#jzmj#&gt; m2，&lt;#dqlb#&gt;地区，&lt;#zylb#&gt;工程</p>")});
    show(QStringLiteral("封面"));
    EXPECT_EQ(printed().simplified(), QStringLiteral("建筑面积 1000 m2，一类地区，建筑工程"));
}
