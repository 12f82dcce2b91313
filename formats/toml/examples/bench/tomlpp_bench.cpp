// The peer of the benchmark: toml++ parsing and writing the same documents.
// Usage: tomlpp_bench SECONDS FILE...; prints per file
// "FILE PARSE_NS WRITE_NS WRITE_BYTES", each time the median of the runs
// that fit in SECONDS.
#include <toml++/toml.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times toml++ on each file given, first parsing its text and then writing the parsed table back
// out. main reads the file into memory beforehand, so disk access is not timed, and passes each
// operation as a lambda to median_ns, which takes at least five samples even past the deadline and
// at most 100000.
template <typename F>
double median_ns(double seconds, F&& run) {
    std::vector<double> times;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (times.size() < 5 || (Clock::now() < deadline && times.size() < 100000)) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle samples: six samples give index 3,
    // the fourth smallest.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tomlpp_bench SECONDS FILE...\n";
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        try {
            std::size_t sink = 0;
            const double parse = median_ns(seconds, [&] {
                toml::table table = toml::parse(text);
                sink += table.size();
            });
            // Parsed once more outside the timer, so the write figure holds no parsing.
            const toml::table table = toml::parse(text);
            std::size_t bytes = 0;
            const double write = median_ns(seconds, [&] {
                std::ostringstream out;
                out << table;
                bytes = out.str().size();
            });
            // Printing depends on sink, which keeps the timed parses' results in use.
            std::cout << argv[i] << ' ' << parse << ' ' << write << ' ' << bytes << (sink == 0 ? " empty" : "") << '\n';
        } catch (const std::exception& e) {
            std::cerr << argv[i] << ": " << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}
