#include "nbcore/base/StrCase.h"

namespace nimbrel {

namespace {
inline unsigned char Upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}
} // namespace

int strcasecmp(std::string_view a, std::string_view b) {
    // No copies: upper-case byte by byte. A missing byte counts as the terminating 0.
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ca = i < a.size() ? Upper(a[i]) : 0;
        int cb = i < b.size() ? Upper(b[i]) : 0;
        if (ca != cb) return ca - cb;
    }
    return 0;
}

} // namespace nimbrel
