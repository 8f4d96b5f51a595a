// Every shipped report laid out with figures of the size a real estimate
// reaches (999,999,999.99 in every number field and number parameter):
// each figure is drawn whole, on one line inside its box.
#include <QDir>

#include "../whole_figures.h"
#include "reports/engine/report.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;

TEST(ShippedReportFigures, AFigureOfNineDigitsStaysWholeOnEveryShippedReport) {
    const QDir folder(test::dataBuild() + QStringLiteral("/报表文件"));
    const QStringList files = folder.entryList({QStringLiteral("*.vxbb")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 30);
    constexpr double kLargest = 999999999.99;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Report r;
        TemplateError error;
        ASSERT_TRUE(r.loadfromfile(folder.filePath(file), &error)) << error.message.toStdString();
        for (const ParameterDef& p : r.definition().parameters)
            if (p.number) r.setparameter(p.name, kLargest);
        // Two records, so a total sums them past the largest one.
        for (int k = 0; k < 2; ++k) {
            r.append();
            for (int f = 0; f < r.fieldcount(); ++f) {
                const FieldKind kind = r.definition().fields[f].kind;
                if (kind == FieldKind::Float || kind == FieldKind::Integer)
                    r.setvalue(f, kind == FieldKind::Integer ? 999999999.0 : kLargest);
                else if (kind == FieldKind::Text)
                    r.setvalue(f, QStringLiteral("项目%1").arg(k + 1));
            }
            r.post();
        }
        r.run();
        ASSERT_FALSE(r.pages().isEmpty());
        int figures = 0, numbers = 0;
        for (const FieldDef& f : r.definition().fields) numbers += f.kind == FieldKind::Float || f.kind == FieldKind::Integer;
        for (const Page& page : r.pages())
            for (const PageItem& item : page.items)
                if (item.kind == PageItem::Kind::Text && test::printedfigure(typedtext(item))) ++figures;
        if (numbers > 0) {
            EXPECT_GT(figures, 0) << "no figure printed";
        }
        const QStringList broken = test::brokenfigures(r.pages());
        EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
    }
}
