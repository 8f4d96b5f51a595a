/*
 * Lets the user view and edit the project's price formula templates in one modal dialog. A click
 * in the list loads a template into the three boxes and notes its id; OK hands the texts, that id
 * and the template shown at load to savedjjs(), whose outcome decides whether the dialog closes.
 * The handlers capture locals by reference, which holds because exec() keeps the function running.
 */
#include "prices/forms/frmdjjs.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "prices/material_formula.h"
#include "project/project_session.h"

namespace gj::prices {

bool showfrmdjjs(project::ProjectSession& session, QWidget* parent) {
    // The templates are read from the project database, so without an open one no dialog appears
    // and the caller gets the same false as after a cancel.
    if (!session.projectdb || !session.projectdb->isOpen()) return false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmdjjs"));
    dialog.setWindowTitle(QStringLiteral("设置材料单价计算公式"));
    auto* grid = new QGridLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("List1"));
    list->addItems(formulatemplatenames(*session.projectdb));
    list->setMinimumWidth(160);
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("Text1(0)"));
    auto* formula = new QLineEdit(&dialog);
    formula->setObjectName(QStringLiteral("Text1(1)"));
    formula->setMinimumWidth(360);
    auto* explanation = new QPlainTextEdit(&dialog);
    explanation->setObjectName(QStringLiteral("Text1(2)"));
    grid->addWidget(list, 0, 0, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("公式名称:"), &dialog), 0, 1);
    grid->addWidget(name, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("计算公式:"), &dialog), 2, 1);
    grid->addWidget(formula, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("公式说明:"), &dialog), 4, 1);
    grid->addWidget(explanation, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("cmdqd(0)"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 2);

    // The template shown at load gives the starting texts; a click in the
    // list shows another template, whose id OK then writes to.
    const FormulaTemplate start = djjsstart(session);
    qint64 shownid = start.id;
    auto show = [&](const FormulaTemplate& t) {
        name->setText(t.name);
        formula->setText(t.formula);
        explanation->setPlainText(t.explanation);
        shownid = t.id;
    };
    show(start);
    // Selecting the row in code does not raise itemClicked, so the template is not loaded a second
    // time. An empty start name selects nothing.
    if (const auto items = list->findItems(start.name, Qt::MatchExactly); !items.isEmpty() && !start.name.isEmpty())
        list->setCurrentItem(items.first());
    QObject::connect(list, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        // A name no longer found in the database leaves the boxes and shownid unchanged. Loading
        // another template replaces texts that were typed but not stored.
        if (const auto t = formulatemplate(*session.projectdb, item->text())) show(*t);
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        const DjjsOutcome o = savedjjs(session, start, shownid, name->text(), formula->text(),
                                       explanation->toPlainText());
        // Saved closes with 1 and Failed with 0. Any other outcome keeps the dialog open, with the
        // texts still there to correct.
        if (o == DjjsOutcome::Saved || o == DjjsOutcome::Failed) dialog.done(o == DjjsOutcome::Saved ? 1 : 0);
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Cancel and a failed save both end with 0, so the caller cannot tell them apart by the
    // result.
    return dialog.exec() == 1;
}

}  // namespace gj::prices
