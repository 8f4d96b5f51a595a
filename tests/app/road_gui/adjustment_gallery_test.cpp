// The dialogs that adjust a whole sheet or unit, on a new road project:
// each shows whole, in Chinese, with its captions uncut. GUJIA_GALLERY keeps
// the pictures.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "conversions/forms/adjustment_dialogs.h"
#include "conversions/forms/frmdjft.h"
#include "conversions/forms/frmtzzj.h"
#include "road_fixture.h"

namespace gj::test {
namespace {

class AdjustmentGallery : public RoadFixture {};

// Labels and buttons whose text does not fit.
QStringList cuttexts(QWidget* w) {
    QStringList out;
    for (auto* l : w->findChildren<QLabel*>())
        if (l->isVisible() && l->width() < l->fontMetrics().horizontalAdvance(l->text())) out << l->text();
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->minimumSizeHint().width()) out << b->text();
    return out;
}

TEST_F(AdjustmentGallery, AdjustmentDialogsShowWhole) {
    startwithnewproject(QStringLiteral("演示调整"));
    if (HasFatalFailure()) return;
    project::ProjectSession* s = session();
    ASSERT_TRUE(s);
    QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (folder.isEmpty()) folder = tempDir();
    QDir().mkpath(folder);

    conversions::Frmtzgcl tzgcl(main());
    conversions::Frmxs xs(main());
    conversions::Frmjcjs jcjs(*s, main());
    conversions::Frmtzzj tzzj(*s, main());
    conversions::Frmdjft djft(*s, 0, main());
    djft.load(QStringLiteral("100"));
    const struct {
        QWidget* w;
        const char* title;
        const char* picture;
    } dialogs[] = {
        {&tzgcl, "统一调整工程量", "30_quantity_factor"}, {&xs, "市场价系数", "31_market_price_factor"},
        {&jcjs, "材价系数调整", "32_section_material_percent"}, {&tzzj, "工程造价调整", "33_target_price"},
        {&djft, "单价分摊", "34_unit_price_split"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.picture);
        d.w->show();
        settle();
        EXPECT_EQ(d.w->windowTitle(), QString::fromUtf8(d.title));
        EXPECT_GE(d.w->width(), d.w->minimumSizeHint().width());
        EXPECT_EQ(cuttexts(d.w), QStringList());
        EXPECT_TRUE(d.w->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(d.picture) + QStringLiteral(".png")));
        d.w->hide();
    }
    // The target grid shows the unit's amounts once it opened.
    EXPECT_FALSE(tzzj.grid()->item(1, 1)->text().isEmpty());
}

}  // namespace
}  // namespace gj::test
