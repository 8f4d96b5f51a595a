// The material picker without widgets: its tree without the 目录 chapters,
// the listings and their headers, the callers' preparations, the search and
// the hand-over of the current row to every picker target.
#include "conversions/command_hooks.h"
#include "prices/command_hooks.h"
#include "prices/material_picker.h"
#include "price_library_fixtures.h"
#include "support/test_support.h"

namespace jgk = gj::test::jgk;
using namespace gj::prices;
using gj::libraries::PickedMaterial;

namespace {

QStringList codes(MaterialPicker& p) {
    QStringList out;
    for (int r = 1; r < p.list().rowCount(); ++r) out << p.list().text(r, 1);
    return out;
}

// Every receiver records "receiver kind code".
struct Recorder {
    QStringList calls;
    explicit Recorder(MaterialPicker& p) {
        p.receivers.project = [this](int mode, const PickedMaterial& m) {
            calls << QStringLiteral("putresource %1 %2").arg(mode).arg(m.cjid);
        };
        p.receivers.quotalibrary = [this](int lb, const PickedMaterial& m) {
            calls << QStringLiteral("Frmdek.bcjg %1 %2").arg(lb).arg(m.cjid);
        };
        p.receivers.pricelibrary = [this](int lb, const PickedMaterial& m) {
            calls << QStringLiteral("Frmjgk.bcjg %1 %2").arg(lb).arg(m.cjid);
        };
        gj::conversions::commandhooks().frmhspick = [this](const PickedMaterial& m) {
            calls << QStringLiteral("Frmhs %1 %2 %3 %4 %5")
                         .arg(m.cjid, m.mc, m.dw, m.dedj.toString(), m.scdj.toString());
        };
        gj::prices::commandhooks().frmdfsaddjx = [this](const QString& cjid) { calls << "Frmdfs.addjx " + cjid; };
    }
    ~Recorder() {
        gj::conversions::resetcommandhooks();
        gj::prices::resetcommandhooks();
    }
};

}  // namespace

TEST(MaterialPicker, TreeLeavesOutTheContentsChaptersAndListsByChapter) {
    MaterialPicker p;
    ASSERT_TRUE(p.dkdek(jgk::library(QStringLiteral("甲"))));
    QStringList texts;
    for (const MaterialChapter& c : p.chapters()) texts << c.text;
    EXPECT_EQ(texts, (QStringList{"人工", "材料", "钢材", "圆钢", "光圆钢筋", "钢材", "配合比", "机械", "补充材料"}));
    EXPECT_EQ(p.librarytitle(), QStringLiteral("【甲】"));
    // Opened: the header with the internal price, no rows.
    gj::grid::GridData& g = p.list();
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.colCount(), 9);
    EXPECT_EQ(g.text(0, 7), QStringLiteral("内部单价"));

    // xz by heading: the first chapter of that heading; a node lists its own.
    p.xz(1, QStringLiteral("钢材"));
    EXPECT_EQ(codes(p), QStringList{"C2"});
    EXPECT_EQ(g.colCount(), 8);
    EXPECT_EQ((QStringList{g.text(0, 1), g.text(0, 2), g.text(0, 7)}), (QStringList{"材机编号", "名称", "材机类别"}));
    EXPECT_EQ(g.text(1, 5), QStringLiteral("5"));
    p.showchapter(QStringLiteral("230"));
    EXPECT_EQ(codes(p), QStringList{"C1"});
    // Other kinds, unknown headings: nothing changes.
    p.xz(2, QStringLiteral("人工"));
    p.xz(1, QStringLiteral("没有"));
    EXPECT_EQ(codes(p), QStringList{"C1"});
    p.xzjg({MaterialQuery::CodeLike, QStringLiteral("无此码")});
    EXPECT_EQ(g.rowCount(), 1);

    // A file that is no library leaves the one shown.
    EXPECT_FALSE(p.dkdek(gj::test::libs::makeDb(gj::test::tempDir() + QStringLiteral("/x.dde"),
                                                QStringLiteral("CREATE TABLE t (a);"))));
    EXPECT_FALSE(p.chaptersempty());
}

TEST(MaterialPicker, CallersPrepareCaptionListingAndTree) {
    MaterialPicker p;
    ASSERT_TRUE(p.dkdek(jgk::library(QStringLiteral("甲"))));
    EXPECT_EQ(p.caption, QStringLiteral("价格库"));
    // The project window's 替换: codes beginning like the resource's code
    // less its last two characters.
    p.prepareresource(QStringLiteral("替换材料"), QStringLiteral("C99"));
    EXPECT_EQ(p.caption, QStringLiteral("替换材料"));
    EXPECT_EQ(codes(p), (QStringList{"C2", "C1"}));
    // The utility calculator: machines only, no tree.
    p.preparemachines();
    EXPECT_EQ(p.caption, QStringLiteral("添加机械"));
    EXPECT_FALSE(p.treeshown());
    EXPECT_EQ(codes(p), QStringList{"J1"});
    // The library windows: the component's chapter, its row current; the
    // caption stays.
    p.preparechapter(QStringLiteral("配合比"), QStringLiteral("P2"));
    EXPECT_TRUE(p.treeshown());
    EXPECT_EQ(p.caption, QStringLiteral("添加机械"));
    EXPECT_EQ(p.list().text(p.list().currentRow(), 1), QStringLiteral("P2"));
    p.entercell(2, 3);
    EXPECT_EQ(p.statustext(), QStringLiteral("共2行,2行,3列"));
}

TEST(MaterialPicker, HandsTheCurrentRowToTheWindowItsTargetNames) {
    MaterialPicker p;
    ASSERT_TRUE(p.dkdek(jgk::library(QStringLiteral("甲"))));
    Recorder r(p);
    const struct {
        int target;
        const char* caption;
        bool replace;
        const char* call;  // "" nothing
    } cases[] = {
        {0, "增加材料", false, "putresource 1 C2"},
        {0, "替换材料", false, "putresource 2 C2"},
        {0, "增加材料", true, "putresource 2 C2"},
        {4, "增加材料", false, "putresource 1 C2"},  // any other target: the project window
        {1, "价格库", false, "Frmdek.bcjg 1 C2"},
        {1, "价格库", true, "Frmdek.bcjg 2 C2"},
        {2, "价格库", false, ""},
        {2, "价格库", true, ""},
        {3, "价格库", false, "Frmjgk.bcjg 1 C2"},
        {3, "价格库", true, "Frmjgk.bcjg 2 C2"},
        {8, "替换材料", false, "Frmhs C2 砂 m3 5 6"},
        {8, "替换材料", true, "Frmhs C2 砂 m3 5 6"},
        {9, "添加机械", false, "Frmdfs.addjx C2"},
        {9, "添加机械", true, "Frmdfs.addjx C2"},
    };
    p.xz(1, QStringLiteral("钢材"));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.target).arg(QString::fromUtf8(c.caption)).arg(c.replace).toStdString());
        r.calls.clear();
        p.caption = QString::fromUtf8(c.caption);
        if (c.replace)
            p.replacepick(c.target);
        else
            p.dispatchpick(c.target);
        EXPECT_EQ(r.calls, *c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList());
    }

    // Without a data row nothing goes anywhere.
    p.xzjg({MaterialQuery::CodeLike, QStringLiteral("无此码")});
    r.calls.clear();
    for (int target : {0, 1, 3, 8, 9}) {
        p.dispatchpick(target);
        p.replacepick(target);
    }
    EXPECT_TRUE(r.calls.isEmpty());
    // A receiver nobody registered takes nothing.
    gj::conversions::resetcommandhooks();
    p.xz(1, QStringLiteral("钢材"));
    p.dispatchpick(8);
    EXPECT_TRUE(r.calls.isEmpty());
}

TEST(MaterialPicker, SearchAndKeptColumnWidths) {
    MaterialPicker p;
    ASSERT_TRUE(p.dkdek(jgk::library(QStringLiteral("甲"))));
    p.search(QStringLiteral("s"), {});
    EXPECT_EQ(codes(p), (QStringList{"S1", "S2"}));
    p.search({}, QStringLiteral("光圆"));
    EXPECT_EQ(p.list().currentRow(), 2);
    p.search(QStringLiteral("综合"), {});
    EXPECT_EQ(codes(p), QStringList{"R1"});
    p.search(QStringLiteral("s"), QStringLiteral("光圆"));
    EXPECT_EQ(p.searchlists().records, (QStringList{"s", "综合"}));
    EXPECT_EQ(p.searchlists().characters, QStringList{"光圆"});
    EXPECT_EQ(p.list().currentRow(), 2);

    p.list().userResizeColumn(2, 2999);
    p.rememberwidths();
    p.xz(1, QStringLiteral("人工"));
    EXPECT_EQ(p.list().colWidthTwips(2), 2999);
}
