// Compiled field expressions: the arithmetic a fee column may use, names
// from a whitelist, empty values and division by zero, bracketed slots.
#include "calc/field_expression.h"

#include <vector>

#include "calc/expression_lexer.h"
#include "support/test_support.h"

using gj::calc::FieldExpression;
using gj::calc::FieldSet;
using gj::calc::isNullValue;
using gj::calc::kNull;

namespace {

// The position of a name here is its index into kValues, so both lists must be changed together
// and in the same order.
const FieldSet& fields() {
    static const FieldSet s(QStringList{"rgf", "gcl", "F3", "lr", "zero"});
    return s;
}
// rgf 12, gcl 4, f3 2.5, lr empty, zero 0.
const std::vector<double> kValues{12, 4, 2.5, kNull, 0};

// EXPECT_TRUE does not stop the test: an expression that failed to compile is still evaluated and
// then gives the empty value, which fails the caller's comparison too.
double eval(const QString& text, QString* error = nullptr) {
    const FieldExpression e = FieldExpression::compile(text, fields(), error);
    EXPECT_TRUE(e.isValid()) << text.toStdString() << ": " << (error ? error->toStdString() : "");
    return e.evaluate(kValues.data());
}

}  // namespace

// Division keeps fractions, so 5/2 is 2.5, and equal operators work from the left: 8/2/2 is 2, not
// 8. In "rgf--1" the second minus is a sign, giving 12+1 = 13. (12+4)*2.5/100 is 0.4.
TEST(FieldExpression, ArithmeticAsTheDatabaseEngineReadsIt) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1+2*3", 7},           {"(1+2)*3", 9},  {"5/2", 2.5},
        {"8/2/2", 2},           {"10-4-3", 3},   {"-rgf+1", -11},
        {"2*-3", -6},           {"+gcl", 4},     {"--2", 2},
        {"rgf--1", 13},         {"RGF*GCL", 48}, {"f3*2", 5},
        {"  rgf \t* gcl ", 48}, {".5+1.", 1.5},  {"(rgf+gcl)*f3/100", 0.4},
        {"((((1))))", 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(eval(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Emptiness is not cancelled by a factor of 0: "lr*0" is empty, and so is "1+rgf/zero*0". In
// "rgf/(gcl-4)" the divisor only becomes 0 through the values, so this is decided when evaluating
// and not when compiling.
TEST(FieldExpression, AnEmptyFieldOrADivisionByZeroEmptiesTheWholeValue) {
    for (const char* text : {"lr", "lr*0", "rgf+lr", "rgf/zero", "rgf/(gcl-4)", "1+rgf/zero*0"})
        EXPECT_TRUE(isNullValue(eval(QString::fromLatin1(text)))) << text;
    EXPECT_DOUBLE_EQ(eval("zero/rgf"), 0.0);
}

// No bracket resolver is passed here, so even the well-formed "[gjf]" is refused; F41 is simply
// not in the field set.
TEST(FieldExpression, RefusesNamesOutsideTheWhitelistAndBadSyntax) {
    for (const char* text :
         {"", "  ", "rgf+", "(rgf", "rgf)", "rgf gcl", "2(3)", "abc", "mc", "sum(rgf)", "rgf;drop table tjb",
          "rgf^2", "1.2.3", "rgf % 2", "'1'", "[gjf]", "F41", "rgf*0x10"}) {
        QString error;
        const FieldExpression e = FieldExpression::compile(QString::fromLatin1(text), fields(), &error);
        EXPECT_FALSE(e.isValid()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        // An expression that did not compile can still be evaluated and gives the empty value, not
        // 0.
        EXPECT_TRUE(isNullValue(e.evaluate(kValues.data()))) << text;
    }
}

TEST(FieldExpression, BracketedNamesBecomeSlotsAndAnUnclosedBracketIsDropped) {
    QStringList seen;
    const FieldExpression::BracketResolver resolver = [&seen](const QString& name) {
        // A negative slot refuses the name and with it the whole expression; any other number is
        // the index into slotValues.
        if (name == QLatin1String("bad")) return -1;
        seen << name;
        return name == QLatin1String("gjf") ? 0 : 1;
    };
    const std::vector<double> slotValues{100, 7};
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"[gjf]*0.1", 10},
        {"rgf-[ 8501001 ]", 5},
        {"[rgf*2", 24},
        {"rgf-[gjf]", -88},
    };
    // With slots 100 and 7: 100*0.1 is 10, 12-7 is 5 and 12-100 is -88. In "[rgf*2" the bracket is
    // never closed, so rgf is the field and 12*2 is 24.
    for (const Case& c : cases) {
        QString error;
        const FieldExpression e =
            FieldExpression::compile(QString::fromUtf8(c.text), fields(), &error, resolver);
        ASSERT_TRUE(e.isValid()) << c.text << ": " << error.toStdString();
        EXPECT_DOUBLE_EQ(e.evaluate(kValues.data(), slotValues.data()), c.expected) << c.text;
    }
    // The formula has blanks inside the brackets, but the resolver is given the name without them.
    EXPECT_TRUE(seen.contains(QStringLiteral("8501001")));
    EXPECT_FALSE(FieldExpression::compile("[bad]+1", fields(), nullptr, resolver).isValid());
    // After a dropped "[" the name is read as a field name.
    EXPECT_FALSE(FieldExpression::compile("rgf+[gjf", fields(), nullptr, resolver).isValid());
}

TEST(FieldExpression, ScalingBySlotWrapsTheWholeExpression) {
    const FieldExpression e = FieldExpression::compile("rgf+gcl", fields());
    const FieldExpression scaled = e.timesSlotOver(0, 100);
    const std::vector<double> rate{5};
    EXPECT_DOUBLE_EQ(scaled.evaluate(kValues.data(), rate.data()), 0.8);  // (12+4)*5/100, not 12+4*5/100
    // The plain expression uses no slot, so the one counted here is the rate that the scaling
    // added.
    EXPECT_EQ(scaled.slotCount(), 1);
}

// The limit is on depth, not length: 200 terms side by side give 200*12 = 2400, and 60 nested
// brackets, each adding 1 to the inner 1, give 61, while 5000 levels are refused.
TEST(FieldExpression, DeepNestingIsRefusedNotOverflowed) {
    const QString deep = QString(5000, QLatin1Char('(')) + "1" + QString(5000, QLatin1Char(')'));
    EXPECT_FALSE(FieldExpression::compile(deep, fields()).isValid());
    const QString wide = QStringList(QList<QString>(200, QStringLiteral("rgf"))).join(QLatin1Char('+'));
    EXPECT_DOUBLE_EQ(FieldExpression::compile(wide, fields()).evaluate(kValues.data()), 2400);
    QString nested = QStringLiteral("1");
    for (int i = 0; i < 60; ++i) nested = QStringLiteral("(1+%1)").arg(nested);
    EXPECT_DOUBLE_EQ(FieldExpression::compile(nested, fields()).evaluate(kValues.data()), 61);
}

TEST(ExpressionLexer, NumbersReadTheSameForBothLanguages) {
    using gj::calc::lex::numberValue;
    EXPECT_EQ(numberValue(u"12"), 12.0);
    EXPECT_EQ(numberValue(u"1.5"), 1.5);
    EXPECT_EQ(numberValue(u"3."), 3.0);
    EXPECT_EQ(numberValue(u".5"), 0.5);
    EXPECT_FALSE(numberValue(u"1.2.3"));
    EXPECT_FALSE(numberValue(u"."));
    EXPECT_FALSE(numberValue(u"1e3"));
    // 400 digits exceed the range of a double, so there is no value rather than infinity.
    EXPECT_FALSE(numberValue(QString(400, QLatin1Char('9'))));
}
