// A batch of rows (an import) keeps the row engine's dialogs shut while its
// rows go in, and gives them back when it ends: every later code entry
// opens its conversion and main-material dialogs as before.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/row_batch.h"

namespace gj::test {
namespace {

TEST(RowBatch, TheDialogsAndFollowUpsComeBackWhenTheBatchEnds) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "ended early" : "ended by its scope");
        project::ProjectSession s(1);
        int conversions = 0, mainmaterials = 0;
        s.rowengine.dialogs.conversions = [&](project::ProjectSession&, const sheet::ConversionDialogRequest&) {
            ++conversions;
        };
        s.rowengine.dialogs.mainmaterials = [&](project::ProjectSession&, qint64) { ++mainmaterials; };
        s.rowengine.followupsuppressed = false;
        grid::GridData& sheet = *s.window.mstj(1);
        sheet.setRowCount(10);
        sheet.setCurrentCell(2, 1);
        QSignalSpy moved(&sheet, &grid::GridData::currentCellChanged);
        {
            sheet::RowBatch batch(s, {&sheet});
            EXPECT_FALSE(s.rowengine.dialogs.conversions);
            EXPECT_FALSE(s.rowengine.dialogs.mainmaterials);
            EXPECT_TRUE(s.rowengine.followupsuppressed);
            sheet.setCurrentCell(6, 1);
            EXPECT_EQ(moved.count(), 0);
            if (early) {
                batch.end();
                EXPECT_EQ(moved.count(), 1);
            }
        }
        EXPECT_EQ(moved.count(), 1);
        ASSERT_TRUE(s.rowengine.dialogs.conversions);
        ASSERT_TRUE(s.rowengine.dialogs.mainmaterials);
        s.rowengine.dialogs.conversions(s, {});
        s.rowengine.dialogs.mainmaterials(s, 1);
        EXPECT_EQ(conversions, 1);
        EXPECT_EQ(mainmaterials, 1);
        EXPECT_FALSE(s.rowengine.followupsuppressed);
    }
}

}  // namespace
}  // namespace gj::test
