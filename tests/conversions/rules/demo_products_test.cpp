// The semi-finished products of the demo quota library: every site mix has
// a ready-mixed variant the chain finds, and 统一调整商品砼<->普通砼 works
// on a precast item of the demo region.
#include <gtest/gtest.h>

#include "../../sheet/sheet_fixture.h"
#include "conversions/semi_finished.h"
#include "libraries/related_items.h"
#include "sheet/quota_resources.h"

namespace gj::test {
namespace {

class DemoProducts : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        const QString path = dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde");
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(path, db::OpenMode::ReadOnly);
        s->libraries.quotalibpath = path;
    }
    db::Database* lib() { return s->libraries.quotalibdb.get(); }
};

TEST_F(DemoProducts, EverySiteMixHasAReadyMixedVariant) {
    conversions::ProductChain chain;
    chain.loadtypes(lib());
    ASSERT_EQ(chain.types, (QStringList{QStringLiteral("混凝土"), QStringLiteral("砂浆")}));
    int products = 0;
    for (db::Recordset r = lib()->query(QStringLiteral("SELECT BcpCode, BcpType, SpecStr FROM BcpSpecStr")); !r.eof();
         r.moveNext()) {
        const QString code = r.text(QStringLiteral("BcpCode"));
        SCOPED_TRACE(code.toStdString());
        db::Recordset c = lib()->query(QStringLiteral("SELECT mc, cjlb FROM cjb WHERE cjid = ?"), {code});
        ASSERT_FALSE(c.eof());
        const bool ready = c.text(QStringLiteral("mc")).contains(QStringLiteral("商品"));
        EXPECT_EQ(int(c.number(QStringLiteral("cjlb"))), ready ? 2 : 4);
        chain.reference = r.text(QStringLiteral("SpecStr"));
        chain.choosetype(lib(), chain.typeindex(r.text(QStringLiteral("BcpType"))));
        EXPECT_EQ(chain.chosencode, code);  // the chain finds each product from its own string
        chain.chooseoption(lib(), 0, ready ? 0 : 1);
        EXPECT_NE(chain.chosencode, code);  // and its variant of the other mixing method
        ++products;
    }
    EXPECT_EQ(products, 30);
    // The mixer is a machine of the library; the pump list leaves it out.
    const QString mixer = conversions::mixername(lib());
    EXPECT_EQ(lib()->scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE mc = ?"), {mixer}).toInt(), 3);
    EXPECT_EQ(libraries::mixlists(*s).pumping,
              (QStringList{QStringLiteral("0.非泵送"), QStringLiteral("1.泵送")}));
}

TEST_F(DemoProducts, PrecastItemToReadyMixAndBack) {
    row(201, 1, 1, 0, 1, QStringLiteral("子目"), QStringLiteral("预制混凝土过梁"), 2);
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'A3-41', debh = 'A3-41' WHERE id = 201"));
    ASSERT_TRUE(sheet::rebuildresources(*s, 201, QStringLiteral("A3-41")));
    auto shl = [&](const QString& code) {
        return d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = 201 AND cjid = ?"), {code}).toDouble();
    };
    EXPECT_EQ(conversions::exchangeallproducts(*s, 0, 1, true, true), 1);
    EXPECT_DOUBLE_EQ(shl(QStringLiteral("401102")), 10.15);
    EXPECT_DOUBLE_EQ(shl(QStringLiteral("302001")), 0);
    EXPECT_DOUBLE_EQ(shl(QStringLiteral("021001")), 0);
    EXPECT_EQ(conversions::exchangeallproducts(*s, 0, 0, true, true), 1);
    EXPECT_DOUBLE_EQ(shl(QStringLiteral("401002")), 10.15);
    EXPECT_DOUBLE_EQ(shl(QStringLiteral("302001")), 0.62);
    EXPECT_DOUBLE_EQ(shl(QStringLiteral("021001")), 1580);
}

}  // namespace
}  // namespace gj::test
