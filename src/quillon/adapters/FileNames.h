#pragma once
#include <QString>

namespace quillon {

// A name chosen in a save dialog gets the kind's extension appended when it does
// not contain it anywhere ("net" -> "net.wgt"; "a.wgt.bak" stays as it is).
inline QString WithExtension(const QString& name, const QString& extension) {
    return name.contains(extension) ? name : name + extension;
}

} // namespace quillon
