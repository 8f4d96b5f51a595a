#pragma once
// The two small dialogs of the 现存 tab. Frmnewg asks for a name (caption
// set by the caller): OK with an empty text says "请输入名称!" and stays;
// Cancel empties the text. Frmcopy asks for the number and name of a copied
// project; Cancel empties both; the boxes keep their texts between showings.
// The callers read the texts afterwards.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace gj::app {

inline const QString kEnterName = QStringLiteral("请输入名称!");

class Frmnewg : public QDialog {
    Q_OBJECT
public:
    explicit Frmnewg(QWidget* parent = nullptr);
    // Shows the dialog modally with caption and text; the text afterwards
    // (empty when cancelled).
    QString ask(const QString& caption, const QString& text = {});

    QLineEdit* text1() const { return m_text; }
    QPushButton* cmdex(int index) const { return index == 1 ? m_ok : m_cancel; }

private:
    QLineEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class Frmcopy : public QDialog {
    Q_OBJECT
public:
    explicit Frmcopy(QWidget* parent = nullptr);
    // Shows the dialog modally; false when cancelled.
    bool ask();
    QString number() const;  // 项目编号
    QString name() const;    // 项目名称

    QLineEdit* text1(int index) const { return index == 0 ? m_number : m_name; }
    QPushButton* cmdex(int index) const { return index == 1 ? m_ok : m_cancel; }

private:
    QLineEdit* m_number = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace gj::app
