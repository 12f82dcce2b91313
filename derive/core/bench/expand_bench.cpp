// Expansion time of large items, from tokens to the finished impl (parse, model, checks,
// bounds, body, wrapper): a struct with N fields and an enum with N variants, for both
// derives. The complexity fit shows whether the cost grows linearly with N.
//
// Instruction counts of one expansion, which do not depend on the machine's load, come from
// callgrind counting only inside `tarvo::expand` during a single iteration (one command):
//
//   valgrind --tool=callgrind --toggle-collect='tarvo::expand(*' --callgrind-out-file=/dev/null \
//       build/bench/core_bench --benchmark_filter='^BM_DeserializeStructFields/1000$' --benchmark_min_time=0
//
// ("Collected" in its summary), with 10000 for the larger item, BM_StructFields for the
// Serialize figures and BM_DeserializeEnumVariants for enums.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <variant>

#include "lib.hpp"
#include "tokens/lexer.hpp"

namespace {

tarvo::tokens::TokenStream lex(const std::string& text) {
    auto result = tarvo::tokens::lex_source(text);
    if (auto* error = std::get_if<tarvo::tokens::LexError>(&result)) throw std::runtime_error(error->message);
    return std::get<tarvo::tokens::Lexed>(std::move(result)).tokens;
}

// Every fourth field has an attribute, every field a type that mentions the parameter.
std::string struct_source(int64_t fields) {
    std::string text = "struct Big<T> {\n";
    for (int64_t i = 0; i < fields; ++i) {
        if (i % 4 == 1) text += "#[tarvo(rename = \"renamed" + std::to_string(i) + "\")]\n";
        if (i % 4 == 3) text += "#[tarvo(skip_serializing_if = \"Option::is_none\")]\n";
        text += "field" + std::to_string(i) + ": Option<Vec<T>>,\n";
    }
    return text + "}\n";
}

// Unit, newtype, tuple and struct variants in turn.
// Every fourth field has a rename, every fourth a default and every fourth an alias, and
// every field a type that mentions the parameter.
std::string deserialize_struct_source(int64_t fields) {
    std::string text = "struct Big<T> {\n";
    for (int64_t i = 0; i < fields; ++i) {
        if (i % 4 == 1) text += "#[tarvo(rename = \"renamed" + std::to_string(i) + "\")]\n";
        if (i % 4 == 2) text += "#[tarvo(default)]\n";
        if (i % 4 == 3) text += "#[tarvo(alias = \"alias" + std::to_string(i) + "\")]\n";
        text += "field" + std::to_string(i) + ": Option<Vec<T>>,\n";
    }
    return text + "}\n";
}

std::string enum_source(int64_t variants) {
    std::string text = "enum Big<T> {\n";
    for (int64_t i = 0; i < variants; ++i) {
        std::string name = "Variant" + std::to_string(i);
        switch (i % 4) {
            case 0: text += name + ",\n"; break;
            case 1: text += name + "(T),\n"; break;
            case 2: text += name + "(u8, T),\n"; break;
            case 3: text += name + " { a: u8, b: T },\n"; break;
        }
    }
    return text + "}\n";
}

void expand(benchmark::State& state, tarvo::Derive derive, const std::string& source) {
    const tarvo::tokens::TokenStream input = lex(source);
    size_t output_size = 0;
    for (auto _ : state) {
        auto result = tarvo::expand(derive, input);
        auto* tokens = std::get_if<tarvo::tokens::TokenStream>(&result);
        if (!tokens) {
            state.SkipWithError("the item has errors");
            return;
        }
        output_size = tokens->size();
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(state.range(0));
    state.counters["output_trees"] = static_cast<double>(output_size);
}

void BM_StructFields(benchmark::State& state) {
    expand(state, tarvo::Derive::Serialize, struct_source(state.range(0)));
}
void BM_EnumVariants(benchmark::State& state) {
    expand(state, tarvo::Derive::Serialize, enum_source(state.range(0)));
}
void BM_DeserializeStructFields(benchmark::State& state) {
    expand(state, tarvo::Derive::Deserialize, deserialize_struct_source(state.range(0)));
}
void BM_DeserializeEnumVariants(benchmark::State& state) {
    expand(state, tarvo::Derive::Deserialize, enum_source(state.range(0)));
}

BENCHMARK(BM_StructFields)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeserializeStructFields)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EnumVariants)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeserializeEnumVariants)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
