#include "../report_tab.h"

namespace gj::test {
namespace {

class BudgetBooksRoad : public ReportTabEstimate {
protected:
    int sheetrow(const QString& name) { return data(1).findRow(name, data(1).fixedRows(), 4); }
    qint64 quotaunder(const QString& heading, const char* code, double quantity) {
        const int row = sheetrow(heading);
        EXPECT_GE(row, 0) << heading.toStdString();
        if (row < 0) return 0;
        return quota(1, idat(1, row), code, quantity);
    }
    // Each printed record: its detail cells by column name.
    QList<QHash<QString, QString>> printedlines() {
        QMap<int, QHash<QString, QString>> byrecord;
        for (const reports::Page& page : report().pages())
            for (const reports::PageItem& item : page.items)
                if (item.band == QLatin1String("detail") && item.record >= 0 &&
                    item.kind == reports::PageItem::Kind::Text)
                    byrecord[item.record].insert(item.name, reports::typedtext(item));
        return byrecord.values();
    }
};

TEST_F(BudgetBooksRoad, Explore) {
    startwithnewproject(QStringLiteral("目录定额"), QStringLiteral("演示定额预算"), true);
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    for (int r = data(1).fixedRows(); r < data(1).rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < qMin(6, data(1).colCount()); ++c) cells << data(1).text(r, c);
        qDebug().noquote() << cells.join('|');
    }
    struct Typed {
        const char* heading;
        const char* code;
        double quantity;
    };
    for (const Typed& t : {Typed{"1.1.1.1 土方工程", "A1-5", 150}, Typed{"1.1.1.1 土方工程", "A1-23", 200},
                           Typed{"1.1.1.2 回填", "A1-25", 80}, Typed{"1.1.1.2 回填", "A1-26", 40},
                           Typed{"1.1.2.1 砖砌体", "A2-1", 12}, Typed{"1.1.2.1 砖砌体", "A2-4", 25},
                           Typed{"1.1.3.1 现浇混凝土基础", "A3-2", 18}, Typed{"1.1.3.1 现浇混凝土基础", "A3-1", 6},
                           Typed{"1.1.4 其他工程", "A1-24", 300}, Typed{"1.1.4 其他工程", "A3-18", 50}}) {
        quotaunder(QString::fromUtf8(t.heading), t.code, t.quantity);
        if (HasFailure()) return;
    }
    changemarketprice(QStringLiteral("000101"), 110);
    changemarketprice(QStringLiteral("材料"), QStringLiteral("020401"), 520);
    recalculate();
    qDebug().noquote() << prompts().texts().join('\n');
    openreporttab();
    ASSERT_TRUE(showreport(QStringLiteral("建筑工程预算书(带取费)")));
    qDebug() << report().recordcount() << report().pages().size() << session()->optionflags[27] << text(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '报表设置'"));

    for (const auto& l : printedlines()) {
        QStringList cells;
        for (const char* c : {"序号", "编码", "名称", "单位", "工程量", "单价", "合价", "人工合计", "材料合计", "机械合计",
                              "主材合价", "设备合价"})
            cells << l.value(QString::fromUtf8(c));
        qDebug().noquote() << cells.join('|');
    }
    qDebug().noquote() << report().query() << values("索引").join(',') << values("类别").join(',');
    qDebug() << "hzb" << text(QStringLiteral("SELECT group_concat(mc || '=' || je, ' ') FROM hzb WHERE glid = %1").arg(unit));
    qDebug() << "zjb" << text(QStringLiteral("SELECT group_concat(glid || ':' || fy || ':' || coalesce(mc1,'N') || ':' || coalesce(dh,'')) FROM zjb WHERE fy = '1'")) << unit << text(QStringLiteral("SELECT group_concat(DISTINCT coalesce(fy,'null')) FROM tjb"));
    for (db::Recordset rs = session()->projectdb->query(
             QStringLiteral("SELECT id, dwxs, lb, mc, deh, gcl, hj, rgf, clf, jxf FROM tjb WHERE glid = ? AND bg = 1 ORDER BY syid"),
             {unit});
         !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < 10; ++i) cells << rs.field(i).toString();
        qDebug().noquote() << "tjb" << cells.join('|');
    }
}

}  // namespace
}  // namespace gj::test
