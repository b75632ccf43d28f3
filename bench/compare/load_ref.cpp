// Reading a text table of numbers into doubles with std::from_chars: the
// whole file read, then parsed in place. One load to warm the page cache,
// then five timed; prints the median load's seconds and the file's size.
// Every load's numbers are kept, so each load fills fresh memory, as each of
// NB3's loads does.
//
//   load_ref DATA
#include <algorithm>

#include "RefCommon.h"

int main(int argc, char** argv) {
    if (argc != 2) ref::Fail("usage: load_ref DATA");
    std::vector<double> times;
    std::vector<std::vector<double>> loaded;
    std::size_t bytes = 0, values = 0;
    double sum = 0.0;
    for (int k = 0; k < 6; ++k) {
        const double t0 = ref::Seconds();
        const std::string text = ref::ReadFile(argv[1]);
        loaded.push_back(ref::ParseNumbers(text));
        const double dt = ref::Seconds() - t0;
        const std::vector<double>& v = loaded.back();
        if (k > 0) times.push_back(dt);
        bytes = text.size();
        values = v.size();
        sum = 0.0;
        for (double x : v) sum += x;  // every value used
    }
    std::sort(times.begin(), times.end());
    std::printf("RESULT seconds=%.6f bytes=%zu values=%zu sum=%.6f\n", times[times.size() / 2], bytes, values, sum);
    return 0;
}
