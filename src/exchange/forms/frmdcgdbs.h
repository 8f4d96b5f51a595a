#pragma once
// The bid information dialog Frmdcgdbs "导出广东省电子评标文件(XML)": the
// bid fields of the current project, stored into its project information
// (gcxx) by 生成标书, which then writes the three bid-evaluation files
// (exchange/bidxml/bid_export.h) and opens their folder. 关闭 leaves
// without storing anything. The dialog stays open after generating, so the
// files can be made again after a correction.
#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

class Frmdcgdbs : public QDialog {
    Q_OBJECT
public:
    Frmdcgdbs(project::ProjectSession& session, const QString& programfolder, QWidget* parent = nullptr);

    QLineEdit* text1(int index) const { return m_text.at(size_t(index)); }
    QComboBox* combo1(int index) const { return m_combo.at(size_t(index)); }
    QPushButton* command1() const { return m_generate; }
    QPushButton* command2() const { return m_close; }

    // Brings the project's figures up to date (every unit recalculated,
    // the project tree summed) and fills the controls from it: stored
    // values over the initial texts, and the bid total from the project's
    // total in 万元.
    void load();
    // 生成标书: stores the fields in control order, stopping at an empty
    // box or a non-number in a numeric one (the fields before it stay
    // stored), brings the figures up to date unless load did, then writes
    // the files. True when all three were written.
    bool generate();

private:
    void bringuptodate();

    project::ProjectSession& m_session;
    bool m_uptodate = false;
    QString m_programfolder;
    std::vector<QLineEdit*> m_text;
    std::vector<QComboBox*> m_combo;
    QPushButton* m_generate = nullptr;
    QPushButton* m_close = nullptr;
};

// Fills the main window's 导出广东省电子评标文件(XML) command: the dialog on the
// current project window's project, modal, owned by the active window.
void installbiddialog(const QString& programfolder);

}  // namespace gj::exchange
