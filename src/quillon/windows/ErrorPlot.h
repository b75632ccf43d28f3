#pragma once
// The training error plot: a canvas with a red border on which the training
// loop draws one polyline of the epoch errors.
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace quillon {

class ErrorPlot : public QWidget {
public:
    explicit ErrorPlot(int width = 201, int height = 121, QWidget* parent = nullptr);

    int PlotWidth() const { return canvas_.width(); }
    int PlotHeight() const { return canvas_.height(); }
    // Everything inside the red border back to the background colour.
    void Clear();
    void Line(QPoint from, QPoint to);
    QColor PixelAt(int x, int y) const { return canvas_.pixelColor(x, y); }
    static QColor Background() { return Qt::white; }
    static QColor Ink() { return Qt::blue; }

    QSize sizeHint() const override { return canvas_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage canvas_;
};

// The y pixel of an error: H - round(error * H) + offset, the product kept
// within the range of an int so a huge error cannot overflow.
int PlotRow(double error, int height, int offset);

} // namespace quillon
