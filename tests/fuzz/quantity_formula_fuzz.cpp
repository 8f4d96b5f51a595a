// The typed-quantity evaluator on any text: the empty text, or a finite
// number in its shortest text with at most four decimals.
#include "calc/text_evaluator.h"
#include "fuzz_support.h"
#include "platform/numbers/numbers.h"

#include <cmath>

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = fuzz::text(data, size);
    const QString result = calc::evalexpr(input);
    if (result.isEmpty()) return 0;
    const auto value = num::numberOf(result);
    FUZZ_CHECK(value.has_value() && std::isfinite(*value), result);
    const qsizetype point = result.indexOf(QLatin1Char('.'));
    FUZZ_CHECK(point < 0 || result.size() - point - 1 <= 4, result);
    FUZZ_CHECK(num::plainText(*value) == result, result);
    return 0;
}

FUZZ_WARM_UP("(1/3)*3000")
