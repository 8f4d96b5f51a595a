#pragma once
// The download dialogs of price files (Frmdown, 在线下载价格文件) and of
// enquiry files (Frmdown1, 下载询价文件): the service's index is fetched
// when the dialog loads and listed with tick boxes; OK hides the dialog,
// fetches the ticked files into 价格文件 and reports them in the notice
// window. OK stays disabled when the index could not be fetched.
#include <QDialog>
#include <functional>

#include "app/download_index.h"

class QListWidget;
class QPushButton;
class QTextEdit;

namespace gj::app {

class Frmdown : public QDialog {
    Q_OBJECT
public:
    Frmdown(DownloadKind kind, const OnlineContext& ctx, QWidget* owner = nullptr);

    // The load step: fetches the index and lists it; false (with its
    // message) when it could not be fetched.
    bool loadindex();

    // Made, loaded and shown modal; after runs when files were downloaded
    // (Frmdown1 refills the guide-price window's list with it).
    static void showdialog(DownloadKind kind, const OnlineContext& ctx, QWidget* owner,
                           const std::function<void()>& after = {});

    QTextEdit* description() const { return m_description; }
    QListWidget* list1() const { return m_list; }
    QPushButton* okbutton() const { return m_ok; }
    const DownloadReport& report() const { return m_report; }
    void setafterdownloads(std::function<void()> after) { m_after = std::move(after); }

public slots:
    void accept() override;
    void reject() override;

private:
    DownloadKind m_kind;
    OnlineContext m_ctx;
    DownloadIndex m_index;
    DownloadReport m_report;
    std::function<void()> m_after;
    QTextEdit* m_description = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace gj::app
