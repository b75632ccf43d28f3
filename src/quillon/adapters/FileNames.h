#pragma once
#include <QString>

namespace quillon {

// A name chosen in a save dialog gets the kind's extension appended when it does
// not contain it anywhere ("net" -> "net.wgt"; "a.wgt.bak" stays as it is).
inline QString WithExtension(const QString& name, const QString& extension) {
    return name.contains(extension) ? name : name + extension;
}

// The extension of a dialog filter's first kind: "Network File(*.wgt)|*.wgt|..."
// gives ".wgt"; empty when that kind names no single extension ("*.*", "*").
inline QString FirstExtension(const QString& filter) {
    const int start = filter.indexOf(QLatin1Char('|'));
    if (start < 0) return QString();
    const int end = filter.indexOf(QLatin1Char('|'), start + 1);
    const QString pattern = filter.mid(start + 1, end < 0 ? -1 : end - start - 1).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3) return QString();
    const QString extension = pattern.mid(1);
    for (const char c : {'*', '?', ';', ' ', '[', '.'})
        if (extension.indexOf(QLatin1Char(c), c == '.' ? 1 : 0) >= 0) return QString();
    return extension;
}

} // namespace quillon
