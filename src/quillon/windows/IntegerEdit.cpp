#include "quillon/windows/IntegerEdit.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "quillon/windows/WindowKit.h"

namespace quillon {

namespace {

// Digits alone that no int holds; a text of any other kind is the check's.
bool PastIntegerRange(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^ *[+-]?[0-9]+ *$"));
    return digits.match(text).hasMatch() && !IsIntegerText(text);
}

} // namespace

void KeepWithinInteger(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* edit : edits) {
        auto kept = std::make_shared<QString>(edit->text());
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, kept](const QString& text) {
            if (!PastIntegerRange(text)) {
                *kept = text;
                return;
            }
            // The cursor stays where the refused characters began.
            const int cursor = std::max(0, edit->cursorPosition() - static_cast<int>(text.size() - kept->size()));
            edit->setText(*kept);
            edit->setCursorPosition(std::min(cursor, static_cast<int>(kept->size())));
        });
    }
}

} // namespace quillon
