// A price file made from an open one: a compacted copy that a change may
// alter, written beside its target and renamed over it only when complete.
#include <QDir>
#include <QFile>

#include "platform/db/database.h"
#include "prices/price_file.h"
#include "prices/price_files_fixture.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using namespace pricefiles;

TEST(DerivePriceFile, AFailedChangeOrTheSourceItselfLeavesEveryFileAsItWas) {
    const QString folder = tempDir();
    const QString source = makepricefile(folder + QStringLiteral("/源.vxjg"), QStringLiteral("INSERT INTO jgk VALUES ('A', 1);"));
    const QString target = makepricefile(folder + QStringLiteral("/旧.vxjg"), QStringLiteral("INSERT INTO jgk VALUES ('B', 2);"));
    const QByteArray sourcebytes = bytes(source), targetbytes = bytes(target);
    QString error;
    auto file = prices::PriceFile::open(source, &error);
    ASSERT_NE(file, nullptr) << error.toStdString();

    // The change refuses: the old target stays, nothing is left beside it.
    EXPECT_EQ(prices::derivepricefile(*file, target, [](db::Database& db) {
                  db.execute(QStringLiteral("DELETE FROM jgk"));
                  return QStringLiteral("不行");
              }),
              QStringLiteral("不行"));
    // A change that breaks the file's tables is refused as no price file.
    EXPECT_FALSE(prices::derivepricefile(*file, target, [](db::Database& db) {
                     db.execute(QStringLiteral("DROP TABLE xt"));
                     return QString();
                 }).isEmpty());
    EXPECT_FALSE(prices::derivepricefile(*file, source).isEmpty());
    EXPECT_EQ(bytes(target), targetbytes);
    EXPECT_EQ(bytes(source), sourcebytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"旧.vxjg", "源.vxjg"}));

    // Without a change the target becomes a copy of the source.
    EXPECT_EQ(prices::derivepricefile(*file, target), QString());
    EXPECT_EQ(rowsof(target, QStringLiteral("SELECT cjid, scdj FROM jgk")), QStringList{"A|1"});
    EXPECT_EQ(bytes(source), sourcebytes);
}

}  // namespace
}  // namespace gj::test
