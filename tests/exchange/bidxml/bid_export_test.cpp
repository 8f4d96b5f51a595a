// The three files on disk: their names and place, their layout and
// encoding, texts that read back as stored, and what a failure leaves.
#include <QDir>
#include <QFileInfo>

#include "bid_fixture.h"
#include "exchange/bidxml/bid_export.h"
#include "project/project_save.h"

namespace gj::test {
namespace {

using exchange::XmlElement;

class BidExport : public BidFixture {
protected:
    QString folder() { return programFolder() + QStringLiteral("/导出格式"); }
    QString file(const QString& name) { return folder() + QLatin1Char('/') + name; }
    exchange::BidExportResult run() { return exchange::exportbidfiles(*s, programFolder()); }
    QStringList leftovers() {
        return QDir(folder()).entryList({QStringLiteral("~$*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    qint64 changes() { return d().scalar(QStringLiteral("SELECT total_changes()")).toLongLong(); }
};

TEST_F(BidExport, ThreeFilesInTheExportFolderNamedAfterTheProjectFile) {
    onetree();
    s->projectpath = QStringLiteral("/工程/教学楼.v2.vxqd");
    ASSERT_FALSE(QDir(folder()).exists());
    const qint64 before = changes();
    const exchange::BidExportResult r = run();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.title, QStringLiteral("教学楼.v2"));
    EXPECT_EQ(r.folder, folder());
    // The export reads the project and writes nothing into it.
    EXPECT_EQ(changes(), before);
    const QStringList names = {QStringLiteral("教学楼.v2.xml"), QStringLiteral("教学楼.v2_BQItemPriceAnalysis.xml"),
                               QStringLiteral("教学楼.v2_BQNormItemPriceAnalysis.xml")};
    EXPECT_EQ(exchange::bidfilenames(r.title), names);
    for (const QString& name : names) {
        const QByteArray bytes = readbytes(file(name));
        // UTF-8 without byte-order mark, the declaration first, an element a
        // line, two blanks a level.
        EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='UTF-8'?>\n<ConstructProject ")) << name.toStdString();
        EXPECT_TRUE(bytes.endsWith("</ConstructProject>\n")) << name.toStdString();
        EXPECT_EQ(readxml(bytes).name, QStringLiteral("ConstructProject")) << name.toStdString();
    }
    EXPECT_TRUE(readbytes(file(names[0])).contains("\n  <ProjectAddiInfo/>\n  <TenderInfo "));
    EXPECT_TRUE(readbytes(file(names[0])).contains("\n    <ProjectList Name=\"单项\" ProjectType=\"1\""));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_EQ(exchange::bidsuccessmessage(r.title), QStringLiteral("电子评标文件[教学楼.v2.xml]已成功生成!"));

    // A project never saved goes by its title.
    s->projectpath.clear();
    ASSERT_TRUE(run().ok);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("未命名工程.xml"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("未命名工程_BQNormItemPriceAnalysis.xml"))));
}

// The files are written as they are read: each holds the bytes of its
// document made whole in memory, over a sheet whose rows go back up the
// outline (titles within titles, bills with their rows, a row left without
// a bill) and rows that use resources.
TEST_F(BidExport, EachFileHoldsTheBytesOfItsDocumentMadeWhole) {
    onetree();
    resource(QStringLiteral("C1"), 3.5);
    resource(QStringLiteral("C2"), 12, 3);
    row(1, 1, 1, QStringLiteral("单项"), QStringLiteral("S1"));
    row(2, 1, 2, QStringLiteral("分部"), QStringLiteral("D1"));
    row(3, 1, 3, QStringLiteral("清单"), QStringLiteral("010101001001"), 10, 3, 2, 1);
    row(4, 1, 4, QStringLiteral("子目"), QStringLiteral("A1-1"), 2, 3, 3, 1);
    row(5, 1, 5, QStringLiteral("子目"), QStringLiteral("A1-2"), 3, 3, 3, 1);
    row(6, 1, 6, QStringLiteral("分部"), QStringLiteral("D2"));
    row(7, 1, 7, QStringLiteral("清单"), QStringLiteral("010101001002"), 4, 3, 6, 2);
    row(8, 1, 8, QStringLiteral("子目"), QStringLiteral("A1-3"), 1, 3, 7, 2);
    row(9, 1, 9, QStringLiteral("单项"), QStringLiteral("S2"));
    row(10, 1, 10, QStringLiteral("清单"), QStringLiteral("010101001003"), 1, 3, 9, 3);
    row(11, 1, 11, QStringLiteral("子目"), QStringLiteral("A1-4"), 1, 3, 10, 3);
    for (qint64 id : {4, 5, 8, 11}) {
        uses(id, QStringLiteral("C1"), 1.5);
        uses(id, QStringLiteral("C2"), 0.25, 2);
    }
    s->projectpath = QStringLiteral("/p/整体.vxqd");
    ASSERT_TRUE(run().ok);
    const exchange::BidResources res(d());
    const exchange::BidTree tree = exchange::readbidtree(d());
    const exchange::AnalysisSettings settings{s->regionclass, s->totalfmt};
    const QByteArray main = exchange::writexml(exchange::biddocument(d(), res, tree));
    EXPECT_TRUE(main.contains("<BQNormItem BQNormItemID=\"11\""));
    EXPECT_EQ(readbytes(file(QStringLiteral("整体.xml"))), main);
    EXPECT_EQ(readbytes(file(QStringLiteral("整体_BQItemPriceAnalysis.xml"))),
              exchange::writexml(exchange::itemanalysis(d(), res, tree, settings)));
    EXPECT_EQ(readbytes(file(QStringLiteral("整体_BQNormItemPriceAnalysis.xml"))),
              exchange::writexml(exchange::normanalysis(d(), res, tree, settings)));
}

TEST_F(BidExport, StoredTextsReadBackAsTheyAre) {
    onetree();
    const QString awkward = QStringLiteral("第一行\n第二行\r\n\t\"引号\" '单引号' <小于> & 和 > ]]> \U0001F600");
    d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0107', 1, 'ysmc', ?)"), {awkward});
    row(10, 1, 1, QStringLiteral("清单"), QStringLiteral("010101001001"));
    d().execute(QStringLiteral("UPDATE tjb SET xmtz = ?, nr = ?, mc = ? WHERE id = 10"),
                {awkward, QStringLiteral("1.挖土\n2.运输"), QStringLiteral("带\x01控制\x1f字符")});
    s->projectpath = QStringLiteral("/p/a.vxqd");
    ASSERT_TRUE(run().ok);
    const XmlElement root = readxml(readbytes(file(QStringLiteral("a.xml"))));
    EXPECT_EQ(root.value(QStringLiteral("Name")), awkward);
    const XmlElement& bill = std::next(unit3(root).children.begin())->children.front();
    EXPECT_EQ(bill.value(QStringLiteral("Attr")), awkward);
    EXPECT_EQ(bill.value(QStringLiteral("ProjectContent")), QStringLiteral("1.挖土\n2.运输"));
    // Characters XML cannot hold are left out.
    EXPECT_EQ(bill.value(QStringLiteral("Name")), QStringLiteral("带控制字符"));
    for (const char* other : {"a_BQItemPriceAnalysis.xml", "a_BQNormItemPriceAnalysis.xml"})
        EXPECT_EQ(readxml(readbytes(file(QString::fromLatin1(other)))).value(QStringLiteral("Name")), awkward);
    // Line breaks are written as character references, so no reader folds them.
    EXPECT_TRUE(readbytes(file(QStringLiteral("a.xml"))).contains("第一行&#10;第二行&#13;&#10;&#9;&quot;引号&quot;"));
}

TEST_F(BidExport, AFailureKeepsTheEarlierFilesAndNamesWhatFailed) {
    onetree();
    s->projectpath = QStringLiteral("/p/教学楼.vxqd");
    ASSERT_TRUE(run().ok);
    const QStringList names = exchange::bidfilenames(QStringLiteral("教学楼"));
    QList<QByteArray> earlier;
    for (const QString& n : names) earlier << readbytes(file(n));

    // The third file cannot be written: the two before it must not replace
    // the earlier export either.
    d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0107', 1, 'ysmc', '改过的名称')"));
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("~$") + names[2])));
    exchange::BidExportResult r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(names[2])) << r.error.toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readbytes(file(names[i])), earlier[i]) << i;
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("~$") + names[2]});

    // A tree the format cannot carry: refused by name before anything is written.
    QDir(file(QStringLiteral("~$") + names[2])).removeRecursively();
    node(9, QStringLiteral("001002"), QStringLiteral("二级单位"), 5, QStringLiteral("工程量清单计价"));
    r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("[二级单位]"))) << r.error.toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readbytes(file(names[i])), earlier[i]) << i;

    // A title that is no file name.
    d().execute(QStringLiteral("DELETE FROM gcgl WHERE stid = 9"));
    s->projectpath = QStringLiteral("/p/a:b.vxqd");
    r = run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("[a:b]"))) << r.error.toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

// The three files are one export: when one of them cannot take its place,
// the files already replaced get their earlier contents back, a file that
// was not there before goes again, and nothing of the export is left.
TEST_F(BidExport, TheThreeFilesAreReplacedTogetherOrNotAtAll) {
    onetree();
    s->projectpath = QStringLiteral("/p/教学楼.vxqd");
    const QStringList names = exchange::bidfilenames(QStringLiteral("教学楼"));
    struct Case {
        const char* what;
        int blocked;        // the file that cannot be replaced
        bool readonly;      // read-only, else a folder holds its name
        bool firstmissing;  // the first file was not there before
        const char* told;
    };
    const Case cases[] = {
        {"the second is a folder", 1, false, false, ""},
        {"the second is a folder, the first was not there", 1, false, true, ""},
        {"the third is a folder: the first two go back", 2, false, false, ""},
        {"the third is read-only", 2, true, false, "只读"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d().execute(QStringLiteral("DELETE FROM gcxx WHERE bl = 'ysmc'"));
        ASSERT_TRUE(run().ok);
        if (c.firstmissing) QFile::remove(file(names[0]));
        const QString blocked = file(names[c.blocked]);
        if (c.readonly) {
            QFile(blocked).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            QFile::remove(blocked);
            ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/里面")));
        }
        QList<QByteArray> earlier;
        for (const QString& n : names) earlier << (QFileInfo(file(n)).isFile() ? readbytes(file(n)) : QByteArray());

        d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0107', 1, 'ysmc', '改过的名称')"));
        const exchange::BidExportResult r = run();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(names[c.blocked])) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.told))) << r.error.toStdString();
        for (int i = 0; i < 3; ++i) {
            if (i == 0 && c.firstmissing) {
                EXPECT_FALSE(QFileInfo::exists(file(names[0])));
            } else if (i == c.blocked && !c.readonly) {
                EXPECT_TRUE(QFileInfo(file(names[i])).isDir());
            } else {
                EXPECT_EQ(readbytes(file(names[i])), earlier[i]) << i;
            }
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();

        // The obstacle gone, the export goes through.
        if (c.readonly)
            QFile(blocked).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        else
            QDir(blocked).removeRecursively();
        ASSERT_TRUE(run().ok);
        for (const QString& n : names)
            EXPECT_EQ(readxml(readbytes(file(n))).value(QStringLiteral("Name")), QStringLiteral("改过的名称")) << n.toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

}  // namespace
}  // namespace gj::test
