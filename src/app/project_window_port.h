#pragma once
// What the main window's sheet and file commands ask of the current project
// window and of the dialogs they open: the editor of a grid cell, the
// clipboard, the information tree, the fee-file list and combo, and the
// modal dialogs (add material, import, preview, open table file). The main
// window implements it; every operation has a default that does nothing,
// so the commands run without a window and tests record what they ask.
#include <QString>
#include <optional>

#include "prices/material_add.h"

namespace gj::project {
class ProjectSession;
}
namespace gj::reports {
struct ProjectReport;
}

namespace gj::app {

class FileOpenDialog;

// The selected item of the fee summary list ListView2.
struct FeeFileItem {
    int id = 0;  // fylist id
    QString text;
};

class ProjectWindowPort {
public:
    virtual ~ProjectWindowPort() = default;

    // ---- sheet commands ----
    // While a cell of mstj(grid) is being edited, the editor's text is
    // emptied.
    virtual void clearedittext(project::ProjectSession& session, int grid) {
        (void)session;
        (void)grid;
    }
    virtual void setclipboard(const QString& text) { (void)text; }
    // The index of the node selected in the information tree Tree1(0),
    // counted from 1 in the order the nodes were added; 0 without one.
    virtual int infonodeindex(project::ProjectSession& session) {
        (void)session;
        return 0;
    }
    virtual std::optional<FeeFileItem> selectedfeefile(project::ProjectSession& session) {
        (void)session;
        return std::nullopt;
    }
    virtual void removeselectedfeefile(project::ProjectSession& session) { (void)session; }
    // Frmbczc, modal, with its boxes filled.
    virtual void showaddmaterial(project::ProjectSession& session, const prices::MaterialEntry& entry) {
        (void)session;
        (void)entry;
    }
    // The guide-price window shown with its tree, then Frmzdj.findjg.
    virtual void findguideprice(int lb, const QString& name) {
        (void)lb;
        (void)name;
    }

    // ---- file commands ----
    // The text of the fee-file combo ImageCombo1(2).
    virtual QString feefilecombotext(project::ProjectSession& session) {
        (void)session;
        return {};
    }
    virtual void setfeefilecombotext(project::ProjectSession& session, const QString& text) {
        (void)session;
        (void)text;
    }
    // The project window after a save under another name: its caption and
    // the root of its unit tree.
    virtual void projectrenamed(project::ProjectSession& session) { (void)session; }
    // The unit tree of the project window drawn again from its model (the
    // totals of its nodes changed).
    virtual void unittreechanged(project::ProjectSession& session) { (void)session; }
    // The import dialog Frmgcl, modal (it holds its file already).
    virtual void showimport(project::ProjectSession& session) { (void)session; }
    // The window's report object (Fortb.Report), which both viewers show;
    // nullptr without a window.
    virtual reports::ProjectReport* windowreport(project::ProjectSession& session) {
        (void)session;
        return nullptr;
    }
    // The preview window Frmview, modal, with the report loaded for it.
    virtual void showpreview(project::ProjectSession& session, reports::ProjectReport& report) {
        (void)session;
        (void)report;
    }
    // The open-file dialog Frmfs, modal, on its model.
    virtual void showopenfile(project::ProjectSession& session, FileOpenDialog& dialog) {
        (void)session;
        (void)dialog;
    }
    // The template-script chooser Frmbat, modal.
    virtual void showbatchfiles(project::ProjectSession& session) { (void)session; }
};

}  // namespace gj::app
