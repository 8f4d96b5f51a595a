// The price-file window without its widgets: loading a file against its
// quota library in both display modes, price and alternative edits, the
// basis text, finding, the copy with the changed prices only and the import
// of market prices from a workbook.
#include <QDir>
#include <QFile>

#include "platform/grid/grid_data.h"
#include "prices/price_file_view.h"
#include "prices/price_files_fixture.h"
#include "project/price_workbook.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using namespace pricefiles;
using prices::PriceFileView;
using V = PriceFileView;

// Prices of the file: labour and steel differ from their quota price, cement
// equals it, sand has no row, X999 is no material of the library; cement
// has an alternative and one of steel's quotes steel.
const char* const kRows =
    "INSERT INTO jgk VALUES ('00001', 150);"
    "INSERT INTO jgk VALUES ('04001', 380);"
    "INSERT INTO jgk VALUES ('05001', 4100);"
    "INSERT INTO jgk VALUES ('X999', 5);"
    "INSERT INTO jgsy VALUES ('04001', '04001A', 400, '普通硅酸盐 P.O 42.5');"
    "INSERT INTO jgsy VALUES ('04009', '05001', 4100, '圆钢');";

struct Loaded {
    QString path;
    std::unique_ptr<PriceFileView> view;
};

Loaded loadfixture(int mode = prices::kAllMaterials) {
    makelibrary();
    Loaded l;
    l.path = makepricefile(tempDir() + QStringLiteral("/二季度信息价.vxjg"), QString::fromUtf8(kRows));
    l.view = std::make_unique<PriceFileView>(programFolder());
    EXPECT_TRUE(l.view->loadjgwj(l.path, mode));
    return l;
}

// Code, market price and whether it is bold, of every listed material.
QStringList shownprices(PriceFileView& v) {
    QStringList out;
    grid::GridData& g = v.materials();
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.text(r, V::MCode) + QLatin1Char('=') + g.text(r, V::MMarket) +
                   (g.isBold(r, V::MMarket) ? QStringLiteral("*") : QString());
    return out;
}

int rowof(PriceFileView& v, const QString& code) {
    return v.materials().findRow(code, 1, V::MCode);
}

TEST(PriceFileView, ShowsTheLibraryWithTheFilesDifferingPricesBoldInEitherMode) {
    Loaded l = loadfixture();
    EXPECT_EQ(l.view->caption(), QStringLiteral("价格文件-") + QDir::toNativeSeparators(l.path));
    EXPECT_EQ(l.view->basis(), QStringLiteral("信息价"));
    // Cement's file price equals its quota price; sand has none; lime shows
    // the library's own market price.
    EXPECT_EQ(shownprices(*l.view), (QStringList{"00001=150*", "04001=380", "04003=60", "05001=4100*", "C001=210"}));
    EXPECT_EQ(l.view->materials().text(1, V::MName), QStringLiteral("综合工日"));
    EXPECT_EQ(l.view->materials().text(4, V::MSize), QStringLiteral("HPB300 Φ10以内"));

    QList<std::pair<int, int>> progress;
    l.view->progress = [&](int value, int maximum) { progress.append({value, maximum}); };
    l.view->showfileprices(prices::kChangedPricesOnly);
    EXPECT_EQ(shownprices(*l.view), (QStringList{"00001=150*", "05001=4100*"}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first().second, 6);  // five materials and one
    EXPECT_EQ(progress.last().first, 0);    // reset at the end
}

TEST(PriceFileView, AFileOfTheLibrarysOwnPricesShowsNothingChanged) {
    makelibrary();
    const QString path = makepricefile(tempDir() + QStringLiteral("/new.vxjg"),
                                       QStringLiteral("INSERT INTO jgk SELECT * FROM (SELECT '00001', 120 UNION ALL "
                                                      "SELECT '04001', 380 UNION ALL SELECT 'C001', 200);"),
                                       QString());
    PriceFileView v(programFolder());
    ASSERT_TRUE(v.loadjgwj(path, prices::kChangedPricesOnly));
    EXPECT_EQ(v.materials().rowCount(), 1);
    EXPECT_EQ(v.basis(), QString());
    v.showfileprices(prices::kAllMaterials);
    EXPECT_EQ(shownprices(v), (QStringList{"00001=120", "04001=380", "04003=60", "05001=3900", "C001=200"}));
}

TEST(PriceFileView, AFileThatCannotBeShownLeavesTheWindowOnItsFile) {
    Loaded l = loadfixture();
    const QStringList before = shownprices(*l.view);
    struct Case {
        const char* name;
        QString path;
        QString told;
    };
    const QString nolibrary = makepricefile(tempDir() + QStringLiteral("/其他.vxjg"),
                                            QStringLiteral("INSERT INTO jgk VALUES ('00001', 1);"),
                                            QStringLiteral("其他依据"), QStringLiteral("没有的库"));
    const QString broken = tempDir() + QStringLiteral("/坏.vxjg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    const Case cases[] = {
        {"missing library", nolibrary, QStringLiteral("没有找到定额库,请先安装[没有的库]定额库")},
        {"no price file", broken, QStringLiteral("坏.vxjg")},
    };
    for (const Case& c : cases) {
        prompts().clear();
        EXPECT_FALSE(l.view->loadjgwj(c.path, prices::kAllMaterials)) << c.name;
        ASSERT_EQ(prompts().texts().size(), 1) << c.name;
        EXPECT_TRUE(prompts().firsttext().contains(c.told)) << prompts().firsttext().toStdString();
        EXPECT_EQ(l.view->path(), l.path) << c.name;
        EXPECT_EQ(l.view->basis(), QStringLiteral("信息价")) << c.name;
        EXPECT_EQ(shownprices(*l.view), before) << c.name;
    }
    // An edit still goes to the file the window shows.
    const int row = rowof(*l.view, QStringLiteral("04003"));
    EXPECT_TRUE(l.view->materials().editCell(row, V::MMarket, QStringLiteral("70")));
    EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT scdj FROM jgk WHERE cjid = '04003'")), QStringList{"70"});
    EXPECT_EQ(rowsof(nolibrary, QStringLiteral("SELECT count(*) FROM jgk")), QStringList{"1"});
}

TEST(PriceFileView, APriceEditWritesTheFileAndTheAlternativesQuotingIt) {
    Loaded l = loadfixture();
    PriceFileView& v = *l.view;
    grid::GridData& g = v.materials();
    struct Case {
        const char* code;
        const char* typed;
        const char* shown;     // the cell afterwards (with * when bold)
        const char* jgk;       // the file's rows of the code afterwards
        const char* quoting;   // prices of the jgsy rows quoting it
        bool told;
    };
    const Case cases[] = {
        {"05001", "4100", "4100*", "4100", "4100", false},      // the same text writes nothing
        {"05001", "4250.5", "4250.5*", "4250.5", "4250.5", false},
        {"04003", "75", "75*", "75", "", false},                // a material without a row gets one
        {"00001", "120.00", "120", "120", "", false},           // back to the quota price: not bold
        {"04001", "三百八", "380", "380", "", true},            // refused, the old text back
        {"04001", "", "380", "380", "", true},
    };
    for (const Case& c : cases) {
        prompts().clear();
        const int row = rowof(v, QString::fromUtf8(c.code));
        ASSERT_GT(row, 0) << c.code;
        EXPECT_TRUE(g.editCell(row, V::MMarket, QString::fromUtf8(c.typed)));
        EXPECT_EQ(g.text(row, V::MMarket) + (g.isBold(row, V::MMarket) ? "*" : ""), QString::fromUtf8(c.shown))
            << c.typed;
        EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT scdj FROM jgk WHERE cjid = '%1'").arg(c.code)).join(','),
                  QString::fromUtf8(c.jgk))
            << c.typed;
        EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT scdj FROM jgsy WHERE cjid1 = '%1'").arg(c.code)).join(','),
                  QString::fromUtf8(c.quoting))
            << c.typed;
        EXPECT_EQ(prompts().texts().size(), c.told ? 1 : 0) << c.typed;
    }
    // Only the market price column can be edited.
    EXPECT_FALSE(g.editCell(1, V::MQuota, QStringLiteral("1")));
    EXPECT_FALSE(g.editCell(1, V::MName, QStringLiteral("x")));
}

TEST(PriceFileView, AlternativesFollowTheCurrentMaterialAndAreEditedInPlace) {
    Loaded l = loadfixture();
    PriceFileView& v = *l.view;
    grid::GridData& alt = v.alternatives();
    EXPECT_TRUE(alt.isColHidden(V::AOwner));
    // The current row's alternatives.
    v.materials().setCurrentCell(rowof(v, QStringLiteral("04001")), V::MMarket);
    ASSERT_EQ(alt.rowCount(), 2);
    EXPECT_EQ(alt.text(1, V::ACode), QStringLiteral("04001A"));
    EXPECT_EQ(alt.text(1, V::APrice), QStringLiteral("400"));
    EXPECT_EQ(alt.text(1, V::ANote), QStringLiteral("普通硅酸盐 P.O 42.5"));

    // A new alternative quoting steel takes steel's market price and name.
    const int added = v.insertalternative();
    ASSERT_EQ(added, 2);
    EXPECT_EQ(alt.currentRow(), 2);
    ASSERT_TRUE(alt.beginEdit(added, V::ACode));
    alt.userKeyInEditor(Qt::Key_Return);
    alt.commitEdit(QStringLiteral("05001"));
    EXPECT_EQ(alt.text(added, V::APrice), QStringLiteral("4100"));
    EXPECT_EQ(alt.text(added, V::ANote), QStringLiteral("圆钢"));
    EXPECT_EQ(alt.currentCol(), int(V::APrice));
    // A code typed without Enter quotes nothing.
    EXPECT_TRUE(alt.editCell(1, V::ACode, QStringLiteral("05001")));
    EXPECT_EQ(alt.text(1, V::APrice), QStringLiteral("400"));
    EXPECT_TRUE(alt.editCell(1, V::ACode, QStringLiteral("04001A")));
    const QString sql = QStringLiteral("SELECT cjid, cjid1, scdj, note FROM jgsy WHERE cjid = '04001' ORDER BY rowid");
    EXPECT_EQ(rowsof(l.path, sql), (QStringList{"04001|04001A|400|普通硅酸盐 P.O 42.5", "04001|05001|4100|圆钢"}));
    // A code no listed material has quotes nothing.
    alt.setText(added, V::ACode, QStringLiteral("99999"));
    EXPECT_FALSE(v.quotematerial(added));

    // Edits of the price and the note; a price that is no number is refused.
    EXPECT_TRUE(alt.editCell(1, V::APrice, QStringLiteral("405")));
    EXPECT_TRUE(alt.editCell(1, V::APrice, QStringLiteral("abc")));
    EXPECT_EQ(alt.text(1, V::APrice), QStringLiteral("405"));
    EXPECT_TRUE(alt.editCell(1, V::ANote, QString(61, QLatin1Char('x'))));
    EXPECT_EQ(alt.text(1, V::ANote), QStringLiteral("普通硅酸盐 P.O 42.5"));
    EXPECT_EQ(prompts().texts().size(), 2);
    EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT scdj, note FROM jgsy WHERE cjid1 = '04001A'")),
              QStringList{"405|普通硅酸盐 P.O 42.5"});

    v.showalternatives(rowof(v, QStringLiteral("04001")));
    alt.setCurrentCell(1, V::ACode);
    EXPECT_TRUE(v.deletealternative());
    EXPECT_EQ(alt.rowCount(), 2);
    EXPECT_EQ(alt.text(1, V::ACode), QStringLiteral("05001"));
    EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT count(*) FROM jgsy")), QStringList{"2"});

    // A material without a code gives no alternative.
    v.materials().setCurrentCell(0, V::MMarket);
    EXPECT_EQ(v.insertalternative(), -1);
}

TEST(PriceFileView, TheBasisIsWrittenAtMostFiftyCharactersLongAndEveryLoadShowsItsOwn) {
    Loaded l = loadfixture();
    l.view->setbasis(QStringLiteral("2024年第二季度信息价"));
    EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT yj FROM xt")), QStringList{"2024年第二季度信息价"});
    const QString longtext(60, QChar(0x4EF7));
    l.view->setbasis(longtext);
    EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT yj FROM xt")), QStringList{longtext.left(50)});

    // A file without a basis shows none, and loading writes nothing.
    const QString plain = makepricefile(tempDir() + QStringLiteral("/无依据.vxjg"), QString(), QString());
    const QByteArray before = bytes(plain);
    ASSERT_TRUE(l.view->loadjgwj(plain, prices::kAllMaterials));
    EXPECT_EQ(l.view->basis(), QString());
    EXPECT_EQ(bytes(plain), before);
}

TEST(PriceFileView, FindSearchesCodesOrNamesByTheFirstCharacter) {
    Loaded l = loadfixture();
    struct Case {
        const char* text;
        int row;
    };
    const Case cases[] = {
        {"0400", 2},     // a digit: codes, a part of them
        {"050", 4},
        {"中砂", 3},      // names
        {"c001", -1},    // a letter searches the names, not the codes
        {"钢", 4},
        {"HPB300", -1},  // the size is not searched
        {"", -1},
    };
    for (const Case& c : cases) {
        l.view->materials().setCurrentCell(1, 1);
        EXPECT_EQ(l.view->find(QString::fromUtf8(c.text)), c.row) << c.text;
        if (c.row > 0) {
            EXPECT_EQ(l.view->materials().currentRow(), c.row);
            EXPECT_EQ(l.view->materials().currentCol(), int(V::MMarket));
        }
    }
    // Names compare without case.
    makelibrary(QStringLiteral("英文库"), "CREATE TABLE cjb (cjid Text(12), mc Text(100), xhgg Text(60), dw Text(10), "
                                          "dedj Double, scdj Double); INSERT INTO cjb VALUES ('A1', 'Cement', '', 't', 1, 1);");
    const QString en = makepricefile(tempDir() + QStringLiteral("/en.vxjg"), QString(), QString(), QStringLiteral("英文库"));
    ASSERT_TRUE(l.view->loadjgwj(en, prices::kAllMaterials));
    EXPECT_EQ(l.view->find(QStringLiteral("cem")), 1);
}

TEST(PriceFileView, TheCopyKeepsOnlyTheChangedPricesAndLeavesTheOpenFileAlone) {
    for (const int mode : {prices::kAllMaterials, prices::kChangedPricesOnly}) {
        Loaded l = loadfixture(mode);
        const QByteArray before = bytes(l.path);
        const QString folder = tempDir();
        const QString target = folder + QStringLiteral("/只含变化.vxjg");
        EXPECT_EQ(l.view->exportchanged(target), QString());
        // Cement at its quota price goes when it is shown; X999 is never shown.
        const QStringList kept = mode == prices::kAllMaterials
                                     ? QStringList{"00001|150", "05001|4100", "X999|5"}
                                     : QStringList{"00001|150", "04001|380", "05001|4100", "X999|5"};
        EXPECT_EQ(rowsof(target, QStringLiteral("SELECT cjid, scdj FROM jgk ORDER BY rowid")), kept) << mode;
        EXPECT_EQ(rowsof(target, QStringLiteral("SELECT count(*) FROM jgsy")), QStringList{"2"});
        EXPECT_EQ(rowsof(target, QStringLiteral("SELECT mc, yj, Version, zy FROM xt")),
                  QStringList{"二季度|信息价|V2.0|演示库"});
        EXPECT_EQ(bytes(l.path), before);
        EXPECT_EQ(l.view->path(), l.path);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"只含变化.vxjg"});
    }
    // The open file itself is refused and stays as it was.
    Loaded l = loadfixture();
    const QByteArray before = bytes(l.path);
    EXPECT_FALSE(l.view->exportchanged(l.path).isEmpty());
    EXPECT_EQ(bytes(l.path), before);
}

project::WorkbookSheet sheetof(const QList<QStringList>& rows) {
    project::WorkbookSheet s;
    s.rows = rows;
    for (const QStringList& r : rows) s.colcount = std::max(s.colcount, int(r.size()));
    return s;
}

TEST(PriceFileView, WorkbookColumnsAreFoundByTheirCaptions) {
    const QStringList blank(7);
    struct Case {
        const char* name;
        QList<QStringList> rows;
        int code;
        int price;
    };
    QList<QStringList> twelve(12, blank);
    twelve[7] = QStringList{"编号", "", "", "", "市场价", "", ""};  // below the six rows scanned
    QList<QStringList> ten(10, blank);
    ten[7] = twelve[7];
    const Case cases[] = {
        {"third and fifth", {{"名称", "规格", "材料编号", "单位", "市场价"}}, 2, 4},
        {"序号 is no code", {{"序号", "名称", "材料编号", "单位", "市场价"}}, 2, 4},
        {"no captions", {{"a", "b"}, {"c", "d"}}, 0, 6},
        {"材机 code, empty cells skipped", {{"", "材机代码", "", "市场单价"}}, 1, 3},
        {"the scan of a row stops at the price",
         {{"名称", "市场价", "编码"}, {"", "", "", "", "编号"}}, 4, 1},
        {"first match wins", {{"", "编号", "市场价"}, {"材料编号", "", "", "市场价"}}, 1, 2},
        {"twelve rows: first six only", twelve, 0, 6},
        {"ten rows: all", ten, 0, 4},
    };
    for (const Case& c : cases) {
        const auto found = prices::workbookcolumns(sheetof(c.rows));
        EXPECT_EQ(found.code, c.code) << c.name;
        EXPECT_EQ(found.price, c.price) << c.name;
    }
}

TEST(PriceFileView, ImportTakesNumericPricesOfListedCodesAndCanRestoreQuotaPricesFirst) {
    for (const bool restore : {false, true}) {
        Loaded l = loadfixture();
        PriceFileView& v = *l.view;
        const QString book = tempDir() + QStringLiteral("/市场价格.xls");
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("workbook/市场价格.xls")), book));
        prompts().clear();
        prompts().answer(restore ? ui::Answer::Yes : ui::Answer::No);
        EXPECT_EQ(v.importworkbook(book), 2);
        EXPECT_EQ(prompts().texts(), QStringList{prices::kRestoreBeforeImport});
        // Cement and sand from the workbook (sand gets a row); steel's price
        // is text; 99999 is not listed. With Yes labour and steel went back
        // to their quota price first, in the alternatives too.
        const QStringList shown = restore
            ? QStringList{"00001=120", "04001=395.5*", "04003=88*", "05001=3900", "C001=200"}
            : QStringList{"00001=150*", "04001=395.5*", "04003=88*", "05001=4100*", "C001=210"};
        EXPECT_EQ(shownprices(v), shown) << restore;
        const QStringList file = restore ? QStringList{"00001|120", "04001|395.5", "05001|3900", "X999|5", "04003|88"}
                                         : QStringList{"00001|150", "04001|395.5", "05001|4100", "X999|5", "04003|88"};
        EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT cjid, scdj FROM jgk ORDER BY rowid")), file) << restore;
        EXPECT_EQ(rowsof(l.path, QStringLiteral("SELECT scdj FROM jgsy WHERE cjid1 = '05001'")),
                  QStringList{restore ? "3900" : "4100"});
    }
}

TEST(PriceFileView, ADamagedOrEmptyWorkbookChangesNothing) {
    Loaded l = loadfixture();
    const QByteArray before = bytes(l.path);
    const QStringList shown = shownprices(*l.view);
    const QString damaged = tempDir() + QStringLiteral("/坏.xls");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(600, 'x'));
    }
    EXPECT_EQ(l.view->importworkbook(damaged), 0);
    ASSERT_EQ(prompts().shown().size(), 1);
    EXPECT_EQ(prompts().shown().first().style, ui::Style::Exclamation);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("坏.xls")));
    // A sheet without rows ends before the question.
    EXPECT_EQ(l.view->importsheet(project::WorkbookSheet{}), 0);
    EXPECT_EQ(prompts().shown().size(), 1);
    EXPECT_EQ(bytes(l.path), before);
    EXPECT_EQ(shownprices(*l.view), shown);
}

}  // namespace
}  // namespace gj::test
