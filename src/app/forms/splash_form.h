#pragma once
// The splash form (Forgy): shown at start with the product's title and
// version label; a mouse press anywhere on it hides it. It also serves as
// the About box, which its own button and Esc close as well.
#include <QWidget>

#include "app/product_config.h"

class QLabel;
class QPushButton;

namespace gj::app {

class SplashForm : public QWidget {
    Q_OBJECT
public:
    explicit SplashForm(QWidget* parent = nullptr);

    // The configuration's effects on the splash: title, version label
    // (caption, hidden), picture (the form takes its size).
    void applyProductConfig(const ProductConfig& config);

    // As the About box: a 确定 button closes it, and so does Esc.
    void setaboutbox(bool on);
    QPushButton* closeButton() const { return m_close; }

    QLabel* versionLabel() const { return m_version; }
    QLabel* titleLabel() const { return m_title; }
    bool hasPicture() const { return m_hasPicture; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeVersionLabel();

    QLabel* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QPushButton* m_close = nullptr;
    bool m_hasPicture = false;
};

}  // namespace gj::app
