#include "app/forms/splash_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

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
    m_title->setGeometry(0, kHeight / 2 - 30, kWidth, 40);
    QFont big = m_title->font();
    big.setPointSize(20);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setStyleSheet(QStringLiteral("color: white;"));

    m_version = new QLabel(QStringLiteral("版本:V5.07"), this);
    m_version->setObjectName(QStringLiteral("Label2_5"));
    m_version->setFont(labelFont(9));
    m_version->setStyleSheet(QStringLiteral("color: white;"));
    placeVersionLabel();

    // Presses on the labels reach the form, which hides itself.
    for (QLabel* l : {m_picture, m_title, m_version}) l->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashForm::placeVersionLabel() {
    m_version->adjustSize();
    m_version->move(width() - m_version->width() - kRightGap, 8);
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
            setFixedSize(pixmap.size());
            m_picture->setGeometry(0, 0, pixmap.width(), pixmap.height());
            m_picture->setPixmap(pixmap);
            m_picture->show();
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

void SplashForm::paintEvent(QPaintEvent*) {
    if (m_hasPicture) return;
    // Without a picture: a plain two-tone panel behind the title.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x8a));
    g.setColorAt(1, QColor(0x17, 0x33, 0x52));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace gj::app
