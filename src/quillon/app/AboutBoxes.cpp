/*
 * Builds the about boxes from one shared layout: two blue title lines beside a drawn emblem, then
 * the credits list and the OK button. AboutBox does all the work, and the derived classes only
 * supply a caption and a name. The child widgets belong to the dialog through Qt's parent
 * ownership, so the stored pointers are not deleted here.
 */
#include "quillon/app/AboutBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quillon {

namespace {

// A small drawn emblem: three linked nodes.
QPixmap Emblem() {
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 160), 2));
    const QPointF a(10, 38), b(38, 38), c(24, 10);
    painter.drawLine(a, c);
    painter.drawLine(b, c);
    painter.drawLine(a, b);
    painter.setBrush(QColor(0, 0, 160));
    // The nodes are drawn after the lines, so the filled circles cover the line ends.
    for (const QPointF& p : {a, b, c}) painter.drawEllipse(p, 5, 5);
    return pixmap;
}

const QStringList kCredits = {
    QStringLiteral("Nimbrel neural network workbench"),
    QStringLiteral("MLP, Kohonen and Nerix fuzzy neural networks"),
    QStringLiteral("The Nimbrel development team"),
    QStringLiteral("Written in C++20 with Qt 6"),
};

QLabel* BlueBold(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // The palette is a copy; the change takes effect only through setPalette.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

} // namespace

AboutBox::AboutBox(const QString& caption, const QString& name, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setModal(false);
    title_ = BlueBold(QStringLiteral("Nimbrel/3.1"), this);
    name_ = BlueBold(name, this);
    auto* picture = new QLabel(this);
    picture->setPixmap(Emblem());
    credits_ = new QListWidget(this);
    credits_->addItems(kCredits);
    // Every credit line shown whole: the list is as wide as its widest line.
    credits_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width hint comes from the items present, so this must follow addItems. It adds the frame
    // on both sides and room for a vertical scroll bar: a 300 pixel line with a 1 pixel frame and
    // a 16 pixel bar gives 318.
    credits_->setMinimumWidth(credits_->sizeHintForColumn(0) + 2 * credits_->frameWidth() +
                              credits_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, credits_));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK also answers the Enter key.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->addWidget(title_);
    names->addWidget(name_);
    top->addLayout(names);
    top->addStretch();
    top->addWidget(picture);
    // Passing this installs the layout on the dialog, which then owns the nested layouts added to
    // it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(credits_);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
}

// The caption goes to the window title, the name to the second blue line inside the box.
TBPabout::TBPabout(QWidget* parent)
    : AboutBox(QStringLiteral("About BackPropagation"), QStringLiteral("Multi-Layer Perceptron"), parent) {}

TNerixAbout::TNerixAbout(QWidget* parent) : AboutBox(QStringLiteral("About Nerix"), QStringLiteral("Nerix"), parent) {}

TSomabout::TSomabout(QWidget* parent)
    : AboutBox(QStringLiteral("About Kohonen"), QStringLiteral("Kohonen"), parent) {}

TForm1::TForm1(QWidget* parent)
    : AboutBox(QStringLiteral("About Data Ana;ysis"), QStringLiteral("Data Analysis Tools"), parent) {}

} // namespace quillon
