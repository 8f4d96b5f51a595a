// The window's arithmetic parser on any text: a finite value always (0 or a
// partial value for what it cannot read), and a name offered as a constant
// is taken exactly when it is a valid, unreserved name.
#include "calc/expression_parser.h"
#include "fuzz_support.h"

#include <cmath>

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static calc::ExpressionParser parser = [] {
        calc::ExpressionParser p;
        for (int row = 1; row <= 30; ++row) p.AddConstant(QStringLiteral("F%1").arg(row), row * 1.5);
        p.AddConstant(QStringLiteral("gcl"), 12.5);
        p.AddConstant(QStringLiteral("zjf"), 1e6);
        return p;
    }();
    const QString text = fuzz::text(data, size);

    const double value = parser.ParseExpression(text);
    FUZZ_CHECK(std::isfinite(value), text.left(200));

    const QString name = text.trimmed();
    const bool known = parser.constant(name).has_value();
    const bool acceptable = calc::ExpressionParser::isValidName(name) &&
                            !calc::ExpressionParser::reservedWords().contains(name.toUpper());
    parser.AddConstant(text, 7);
    FUZZ_CHECK(parser.constant(name).has_value() == (known || acceptable), name.left(200));
    if (!known) {
        parser.RemoveConstant(text);
        FUZZ_CHECK(!parser.constant(name).has_value(), name.left(200));
    }
    return 0;
}

FUZZ_WARM_UP("F1+F2*(3-1)")
