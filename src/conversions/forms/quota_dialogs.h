#pragma once
// The dialogs code entry shows after a new quota item ("子目换算" of the
// mix and step rules, "主材换算") and the condition choice of catalogue
// materials ("选择工程条件"). For now the mix-and-step dialog shows what the
// engine hands it and closes without a change; "主材换算" is frmzchs.h. The rule-driven "子目换算" of
// the waterway data set is forhs1.h; the related-item dialogs are
// libraries/forms.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QTableWidget;
class QLabel;

namespace gj::conversions {

// A modal dialog of a caption, text lines and a table; "关闭" closes it.
class QuotaInfoDialog : public QDialog {
public:
    QuotaInfoDialog(const QString& caption, QWidget* parent = nullptr);
    void setlines(const QStringList& lines);
    void setrows(const QStringList& headers, const std::vector<QStringList>& rows);
    QString linestext() const;
    QTableWidget* table() const { return m_table; }

private:
    QLabel* m_lines = nullptr;
    QTableWidget* m_table = nullptr;
};

// Installs the dialogs into sheet::defaultrowenginedialogs(), so every
// project window made afterwards shows them, and the rule-driven ones
// (installruleconversiondialogs).
void installrowenginedialogs();

}  // namespace gj::conversions
