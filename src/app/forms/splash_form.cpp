/*
 * Shows a frameless fixed-size window that serves as the splash screen and, once its close button
 * is switched on, as the about box. The constructor builds the labels and button at the design
 * size and centres the window; applyProductConfig then sets the texts and may replace the painted
 * panel with a picture. Children are positioned from the current width and height, not by a
 * layout, so both setup steps go through placeVersionLabel. Closing by mouse, button or Escape
 * only hides the window.
 */
#include "app/forms/splash_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "app/forms/desktop_look.h"
#include "app/version_check.h"

namespace gj::app {
namespace {

// The design size, 6795 x 3465 twips at 15 twips a pixel.
constexpr int kWidth = 453;
constexpr int kHeight = 231;
// 100 twips between the version label and the right edge.
constexpr int kRightGap = 7;

QFont labelFont(int points) {
    QFont font;
    // 宋体 where installed, else the CJK fonts the setup installs.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(points);
    return font;
}

}  // namespace

SplashForm::SplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Forgy"));
    setFixedSize(kWidth, kHeight);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(0, 0, kWidth, kHeight);
    m_picture->hide();

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->setFont(labelFont(9));
    m_title->setAlignment(Qt::AlignCenter);
    // The title starts at 231 / 2 - 30 = 85 in integer division and ends at 125; paintEvent places
    // the icon relative to that top edge.
    m_title->setGeometry(0, kHeight / 2 - 30, kWidth, 40);
    QFont big = m_title->font();
    big.setPointSize(20);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setStyleSheet(QStringLiteral("color: white;"));

    m_version = new QLabel(kDesignVersionLabel, this);
    m_version->setObjectName(QStringLiteral("Label2_5"));
    m_version->setFont(labelFont(9));
    m_version->setStyleSheet(QStringLiteral("color: white;"));
    placeVersionLabel();

    // Presses on the labels reach the form, which hides itself.
    for (QLabel* l : {m_picture, m_title, m_version}) l->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_close = new QPushButton(QStringLiteral("确定"), this);
    m_close->setObjectName(QStringLiteral("cmdok"));
    m_close->adjustSize();
    m_close->hide();
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashForm::placeVersionLabel() {
    // The label must take the size of its text first, as the move depends on its width: 100 pixels
    // wide, it lands at 453 - 100 - 7 = 346. The constructor's call comes before the button is
    // created, hence the test below.
    m_version->adjustSize();
    m_version->move(width() - m_version->width() - kRightGap, 8);
    if (m_close) m_close->move(width() - m_close->width() - 12, height() - m_close->height() - 12);
}

void SplashForm::setaboutbox(bool on) {
    m_close->setVisible(on);
    placeVersionLabel();
    // With focus on the button, an Escape it does not use passes up to keyPressEvent.
    if (on) m_close->setFocus();
}

void SplashForm::applyProductConfig(const ProductConfig& config) {
    m_title->setText(config.applicationtitle);
    if (config.versioncaption) m_version->setText(*config.versioncaption);
    if (config.versionlabelhidden) m_version->hide();
    if (!config.picturepath.isEmpty()) {
        const QPixmap pixmap(config.picturepath);
        // A file that is not a picture is ignored.
        if (!pixmap.isNull()) {
            m_hasPicture = true;
            // The window takes the picture's size before it is centred, since rect() below must
            // already be the new one.
            setFixedSize(pixmap.size());
            m_picture->setGeometry(0, 0, pixmap.width(), pixmap.height());
            m_picture->setPixmap(pixmap);
            m_picture->show();
            // Keeps the picture beneath its siblings, so the version label and the button stay
            // visible on it.
            m_picture->lower();
            m_title->hide();
            if (QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }
    }
    placeVersionLabel();
}

void SplashForm::mousePressEvent(QMouseEvent* event) {
    hide();
    event->accept();
}

void SplashForm::keyPressEvent(QKeyEvent* event) {
    // Escape hides the window only in about-box mode; otherwise it goes to the base class like
    // other keys.
    if (event->key() == Qt::Key_Escape && m_close->isVisible()) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SplashForm::paintEvent(QPaintEvent*) {
    if (m_hasPicture) return;
    // Without a picture: a plain two-tone panel behind the title.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x8a));
    g.setColorAt(1, QColor(0x17, 0x33, 0x52));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    // A one-pixel outline reaches one pixel past the rectangle's size, so without the -1 its right
    // and bottom edges would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The program's icon above the title.
    const QPixmap icon = programicon().pixmap(48, 48);
    // At the design size the icon spans y 25 to 73, 12 pixels above the title.
    if (!icon.isNull()) p.drawPixmap((width() - 48) / 2, m_title->y() - 60, icon);
}

}  // namespace gj::app
