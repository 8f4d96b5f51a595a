/*
 * Makes the bar whose two options choose what the lookup grid traces, and whose check box controls
 * how machine resources are broken down in the summary. The handlers keep a reference to the
 * session, so the session must outlive the bar.
 */
#include "prices/forms/resource_lookup_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include "prices/price_services.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"

namespace gj::prices {

QWidget* makeresourcelookupbar(project::ProjectSession& s, QWidget* lookupgrid, std::function<void()> showcategory,
                               QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("resourcelookupbar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 0, 4, 0);
    // The grid is not owned by the bar and may be destroyed first; the QPointer then turns null
    // and the handlers skip it.
    QPointer<QWidget> grid(lookupgrid);
    if (grid) grid->setVisible(false);
    const char* captions[] = {"反查子目", "材料组成计算"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(captions[i]), bar);
        o->setObjectName(QStringLiteral("optrcj(%1)").arg(i));
        h->addWidget(o);
        // Only the option being switched on acts.
        QObject::connect(o, &QRadioButton::toggled, bar, [&s, grid, i](bool on) {
            if (!on) return;
            // Set before tracematerial runs, so the trace follows the option just chosen: true for
            // option 0.
            s.gridevents.materialuses = i == 0;
            if (grid) grid->setVisible(true);
            tracematerial(s);
        });
    }
    auto* check4 = new QCheckBox(QStringLiteral("输出机械台班二次材料"), bar);
    check4->setObjectName(QStringLiteral("Check4"));
    check4->setVisible(false);
    h->addWidget(check4);
    h->addStretch(1);
    QObject::connect(check4, &QCheckBox::toggled, bar, [&s, bar, showcategory](bool on) {
        // Setting the box from code while the window is hidden must not start a recalculation.
        if (!bar->window()->isVisible()) return;
        decomposemachines(s, on);
        if (showcategory) showcategory();
    });
    return bar;
}

}  // namespace gj::prices
