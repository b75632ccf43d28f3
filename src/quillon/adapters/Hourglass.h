#pragma once
// The hourglass cursor for the length of a scope: over the whole application,
// or over one control (the Train button while training runs).
#include <QPointer>
#include <QWidget>

namespace quillon {

class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

class ControlHourglass {
public:
    explicit ControlHourglass(QWidget* control);
    ~ControlHourglass();
    ControlHourglass(const ControlHourglass&) = delete;
    ControlHourglass& operator=(const ControlHourglass&) = delete;

private:
    QPointer<QWidget> control_;
    bool hadCursor_ = false;
    QCursor previous_;
};

} // namespace quillon
