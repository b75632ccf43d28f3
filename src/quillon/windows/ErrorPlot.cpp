/*
 * Draws into an off-screen image that keeps the plot between repaints. Clear and Line change the
 * image and schedule a repaint, and the paint event copies it to the widget.
 */
#include "quillon/windows/ErrorPlot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quillon {

// At least 3 by 3, so the border leaves an inside pixel.
ErrorPlot::ErrorPlot(int width, int height, QWidget* parent)
    : QWidget(parent), canvas_(std::max(width, 3), std::max(height, 3), QImage::Format_RGB32) {
    setFixedSize(canvas_.size());
    Clear();
}

void ErrorPlot::Clear() {
    canvas_.fill(Background());
    QPainter painter(&canvas_);
    painter.setPen(Qt::red);
    painter.drawRect(0, 0, canvas_.width() - 1, canvas_.height() - 1);
    update();
}

void ErrorPlot::Line(QPoint from, QPoint to) {
    QPainter painter(&canvas_);
    painter.setPen(Ink());
    painter.drawLine(from, to);
    update();
}

void ErrorPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

int PlotRow(double error, int height, int offset) {
    // Far outside the canvas is as good as any point outside it.
    const double product = error * height;
    // NaN also becomes 1.0e6. Height 121, offset 0 and error 0.5 give 60.5, rounded to 61: row 60.
    const double scaled = std::isfinite(product) ? std::clamp(product, -1.0e6, 1.0e6) : 1.0e6;
    return height - static_cast<int>(std::lround(scaled)) + offset;
}

} // namespace quillon
