// Parse throughput of simdjson's DOM parser on the three benchmark
// documents, measured as the Rust bench measures tarvo_json: bytes of JSON
// per second over the best time of one parse among those that fit in the
// time given per document.
//
//   dom_parse SECONDS DATA_DIR
//
// Prints one line per document: `<name> <MB/s>`.

#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS DATA_DIR\n", argv[0]);
        return 2;
    }
    const double budget = std::atof(argv[1]);
    const std::string dir = argv[2];
    using clock = std::chrono::steady_clock;
    for (const char* name : {"canada", "citm_catalog", "twitter"}) {
        simdjson::padded_string text;
        if (simdjson::padded_string::load(dir + "/" + name + ".json").get(text)) {
            std::fprintf(stderr, "cannot read %s/%s.json\n", dir.c_str(), name);
            return 1;
        }
        simdjson::dom::parser parser;
        simdjson::dom::element doc;
        if (parser.parse(text).get(doc)) {
            std::fprintf(stderr, "%s does not parse\n", name);
            return 1;
        }
        const auto start = clock::now();
        double best = 1e30;
        size_t elements = 0;
        for (int runs = 0; runs < 3 || std::chrono::duration<double>(clock::now() - start).count() < budget; ++runs) {
            const auto t = clock::now();
            if (parser.parse(text).get(doc)) return 1;
            // Touch the result so the parse cannot be skipped.
            elements += doc.is_object() ? 1 : 0;
            best = std::min(best, std::chrono::duration<double>(clock::now() - t).count());
        }
        std::printf("%s %.0f\n", name, text.size() / best / 1e6);
        if (elements == 0) return 1;
    }
    return 0;
}
