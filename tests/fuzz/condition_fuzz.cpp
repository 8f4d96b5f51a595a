// The condition evaluator on any text: 1 or 0, whatever the text, with the
// window's values and a site-transport run to read.
#include "calc/condition_evaluator.h"
#include "calc/expression_parser.h"
#include "calc/transport_values.h"
#include "fuzz_support.h"

using namespace gj;

namespace {

// Answers two names with fixed numbers and any other with nullopt, so a rule can meet both a value
// and a missing one.
class Transport : public calc::TransportValueProvider {
public:
    std::optional<double> transportValue(const QString& name) const override {
        if (name == QStringLiteral("汽车运距")) return 12.0;
        if (name == QStringLiteral("基数")) return 3.0;
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and shared by later inputs: F1 is 10, F2 is 20, up to F30 at 300.
    static calc::ExpressionParser parser = [] {
        calc::ExpressionParser p;
        for (int row = 1; row <= 30; ++row) p.AddConstant(QStringLiteral("F%1").arg(row), row * 10.0);
        return p;
    }();
    static const Transport transport;
    const QString text = fuzz::text(data, size);
    // The same text goes through twice, first with a null provider, then with the fixed values.
    for (const calc::TransportValueProvider* run : {static_cast<const calc::TransportValueProvider*>(nullptr),
                                                     static_cast<const calc::TransportValueProvider*>(&transport)}) {
        const int holds = calc::evaltransportrule(text, parser, run);
        FUZZ_CHECK(holds == 0 || holds == 1, QString::number(holds));
    }
    return 0;
}

// Names a value Transport holds, 12 against the 5 here; this call also builds both statics.
FUZZ_WARM_UP("'汽车运距'>=5")
