#pragma once
// Texts between the windows (QString) and the engine client (UTF-8 std::string).
#include <QString>
#include <string>

namespace quillon {

inline std::string ToStd(const QString& text) { return text.toStdString(); }
inline QString FromStd(const std::string& text) { return QString::fromStdString(text); }

} // namespace quillon
