#pragma once
// The program's file chooser: a modal QFileDialog over the active window.
#include <memory>

#include "platform/common/shared_procedures.h"

class QFileDialog;
class QWidget;

namespace gj::app {

class FileChooserDialog : public common::FileChooser {
public:
    QString choose(Mode mode, const QString& defaultName, const QString& initialFolder, const QString& title,
                   const QString& filter) override;

    // The dialog choose() shows, set up but not yet shown. Qt's own overwrite
    // question is off: filedialog asks the program's question instead.
    static std::unique_ptr<QFileDialog> makeDialog(QWidget* parent, Mode mode, const QString& defaultName,
                                                   const QString& initialFolder, const QString& title,
                                                   const QString& filter);
};

}  // namespace gj::app
