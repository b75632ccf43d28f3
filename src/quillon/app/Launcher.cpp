/*
 * Lays out four fixed tool buttons and forwards their clicks to callbacks. The launcher knows
 * nothing of the windows it opens: SetActions supplies that, and a separate callback reports that
 * the launcher was closed.
 */
#include "quillon/app/Launcher.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>

namespace quillon {

namespace {

// Button pictures: a letter mark on a coloured square.
QIcon Mark(const QString& text, const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // Three letters need the smaller font to fit the 32 pixel square: "MLP" gets 10 pixels, "NX"
    // gets 13.
    font.setPixelSize(text.size() > 2 ? 10 : 13);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QToolButton* MakeButton(QWidget* parent, int left, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    // Buttons are 36 pixels wide and placed 40 apart, so the last one, at 120, ends at 156 inside
    // the 160 pixel window. Its bottom edge is at 8 + 36 = 44 of 47. A new size or button means
    // changing setFixedSize too.
    button->setGeometry(left, 8, 36, 36);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolTip(hint);
    return button;
}

} // namespace

// CustomizeWindowHint turns off the default title bar hints, so each wanted one is listed;
// maximise is left out because the size is fixed.
Tnimbmain::Tnimbmain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Nimbrel/3"));
    setFixedSize(160, 47);
    ffwd_ = MakeButton(this, 0, QStringLiteral("Open Feed Forward Network"), Mark(QStringLiteral("MLP"), QColor(0, 90, 160)));
    nerix_ = MakeButton(this, 40, QStringLiteral("Open Nerix Network"), Mark(QStringLiteral("NX"), QColor(150, 60, 0)));
    som_ = MakeButton(this, 80, QStringLiteral("Open SOM Kohonen Network"), Mark(QStringLiteral("SOM"), QColor(0, 120, 60)));
    data_ = MakeButton(this, 120, QStringLiteral("Open Data "), Mark(QStringLiteral("DA"), QColor(100, 0, 120)));
    // The callbacks are looked up at click time, so SetActions may come after construction, and a
    // click before that does nothing.
    connect(ffwd_, &QToolButton::clicked, this, [this] { if (openMLP_) openMLP_(); });
    connect(nerix_, &QToolButton::clicked, this, [this] { if (openNerix_) openNerix_(); });
    connect(som_, &QToolButton::clicked, this, [this] { if (openSom_) openSom_(); });
    connect(data_, &QToolButton::clicked, this, [this] { if (openData_) openData_(); });
}

void Tnimbmain::SetActions(std::function<void()> openMLP, std::function<void()> openNerix,
                           std::function<void()> openSom, std::function<void()> openData) {
    openMLP_ = std::move(openMLP);
    openNerix_ = std::move(openNerix);
    openSom_ = std::move(openSom);
    openData_ = std::move(openData);
}

void Tnimbmain::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The base class handles the event first; onClosed_ runs only if the close was accepted.
    if (event->isAccepted() && onClosed_) onClosed_();
}

} // namespace quillon
