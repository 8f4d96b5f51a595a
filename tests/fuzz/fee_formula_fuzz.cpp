// The fee formula evaluator on any text, in the rounding of any grid: the
// empty text (an invalid formula) or a number. Braced lookups read a
// small project database; no formula may change it or the window's values.
#include "calc/expression_parser.h"
#include "calc/fee_formula.h"
#include "fuzz_support.h"
#include "platform/db/database.h"
#include "platform/numbers/numbers.h"

#include <sqlite3.h>

using namespace gj;

namespace {

struct Window {
    calc::ExpressionParser parser;
    calc::FeeFormulaEvaluator fees{parser};
    db::Database db;
    calc::FormulaContext context;

    Window() {
        for (int row = 0; row <= 30; ++row) fees.jrbl(QStringLiteral("F%1").arg(row), row * 1.5);
        fees.jrbl(QStringLiteral("zjf"), 2500.0);
        fees.jrbl(QStringLiteral("gcl"), 12.0);
        db.openMemory();
        db.executeScript(QStringLiteral(
            "CREATE TABLE hzb (glid INTEGER, syid INTEGER, mc TEXT, je REAL);"
            "CREATE TABLE xmb (glid INTEGER, mc TEXT, je REAL);"
            "CREATE TABLE csxmb (syid INTEGER, mc TEXT, je REAL);"
            "CREATE TABLE xtbl (glid INTEGER, mc TEXT, je);"
            "CREATE TABLE secret (glid INTEGER, mc TEXT, je REAL);"
            "INSERT INTO hzb VALUES (1, 0, '规费', 120.5), (1, 0, '空', NULL), (2, 0, '规费', 9);"
            "INSERT INTO xmb VALUES (1, '合计', 3000);"
            "INSERT INTO csxmb VALUES (1, '安全文明施工费', 88);"
            "INSERT INTO xtbl VALUES (1, '人工费', '1e308'), (1, 'x', 'text');"
            "INSERT INTO secret VALUES (1, '规费', 1);"));
        context.db = &db;
        context.unit = 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Window w;
    const QString formula = fuzz::text(data, size);
    const int changes = sqlite3_total_changes(w.db.handle());
    const int values = w.parser.constantCount();
    // One grid's rounding per input, taken from its length, so an input
    // costs one evaluation (a range over thousands of rows is the slowest
    // formula there is).
    static const int grids[] = {0, 1, 10, 12, 13};
    w.context.curgrid = grids[size % 5];
    const QString fee = w.fees.jsbl(formula, w.context);
    FUZZ_CHECK(fee.isEmpty() || num::isNumeric(fee), fee.left(200));
    FUZZ_CHECK(sqlite3_total_changes(w.db.handle()) == changes, formula.left(200));
    FUZZ_CHECK(w.parser.constantCount() == values, formula.left(200));
    return 0;
}

FUZZ_WARM_UP("if(F3>1,{hzb.规费},F1:F4)")
