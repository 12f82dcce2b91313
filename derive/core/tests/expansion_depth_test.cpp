// Generated code must not nest deeper with more fields or variants: rustc's own stack is the
// limit there. Every shape is expanded small and large, by both derives, and must keep its
// depth of groups and its longest operator or `else if` chain.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "expansion_support.hpp"

namespace {

using tarvo::Derive;
using tarvo::testing::expansion_of;
using tarvo::testing::nesting_of;

// An item of `count` fields or variants, and whether it can derive Serialize.
using WideItem = std::function<std::string(int count)>;
// `name` only labels a failure. `item` is a generator rather than a fixed text because the same
// shape is expanded at two sizes. `serializable` defaults to true, so a row states it only when
// Serialize must be left out.
struct WideCase {
    std::string name;
    WideItem item;
    bool serializable = true;
};

// Concatenates the parts for "0", "1" and so on without a separator, so each part must bring its
// own trailing comma: a count of 2 with `f<n>: u8,` gives `f0: u8,f1: u8,`. A count of zero gives
// an empty string.
std::string joined(int count, const std::function<std::string(const std::string& n)>& part) {
    std::string out;
    for (int i = 0; i < count; ++i) out += part(std::to_string(i));
    return out;
}

// Both the group depth and the longest chain must be equal at the two sizes, so a single extra
// level at 100 fails. An item that does not expand gives empty tokens, which could compare equal
// at both sizes, but `expansion_of` has already recorded a failure by then.
void expect_same_nesting_small_and_large(const std::vector<WideCase>& cases) {
    for (const WideCase& wide : cases) {
        for (Derive derive : {Derive::Serialize, Derive::Deserialize}) {
            if (derive == Derive::Serialize && !wide.serializable) continue;
            EXPECT_EQ(nesting_of(expansion_of(derive, wide.item(3))), nesting_of(expansion_of(derive, wide.item(100))))
                << wide.name << (derive == Derive::Serialize ? ", Serialize" : ", Deserialize");
        }
    }
}

TEST(ExpansionDepth, DoesNotGrowWithTheNumberOfFields) {
    std::vector<WideCase> items;
    const std::string skip_if = "#[tarvo(skip_serializing_if = \"f\")]";
    for (std::string attrs : {std::string(), std::string("#[tarvo(default)]"), skip_if,
                              std::string("#[tarvo(serialize_with = \"f\", deserialize_with = \"g\")]"),
                              std::string("#[tarvo(skip)]")}) {
        // `attrs` is captured by value because the generator runs after the loop, when the loop
        // variable is gone. The inner lambda may capture by reference, since `joined` finishes
        // with it before returning.
        items.push_back({"named " + attrs, [attrs](int count) {
            return "struct S<T> {" + joined(count, [&](auto& n) { return attrs + " f" + n + ": Option<T>,"; }) + "}";
        }});
        items.push_back({"tuple " + attrs, [attrs](int count) {
            return "struct P(" + joined(count, [&](auto&) { return attrs + " u8,"; }) + ");";
        }});
    }
    for (std::string repr : {"", "#[tarvo(tag = \"t\")]", "#[tarvo(tag = \"t\", content = \"c\")]",
                             "#[tarvo(untagged)]"}) {
        for (std::string attrs : {std::string(), skip_if}) {
            items.push_back({"struct variant " + repr + attrs, [attrs, repr](int count) {
                return repr + " enum E<T> { V {" +
                       joined(count, [&](auto& n) { return attrs + " f" + n + ": Option<T>,"; }) + "} }";
            }});
            if (repr == "#[tarvo(tag = \"t\")]") continue;  // no tuple variants there
            items.push_back({"tuple variant " + repr + attrs, [attrs, repr](int count) {
                return repr + " enum E { V(" + joined(count, [&](auto&) { return attrs + " u8,"; }) + ") }";
            }});
        }
    }
    items.push_back({"tagged struct", [](int count) {
        return "#[tarvo(tag = \"t\")] struct S {" + joined(count, [](auto& n) { return " f" + n + ": u8,"; }) + "}";
    }});
    items.push_back({"flattened", [](int count) {
        return "struct S {" + joined(count, [](auto& n) { return "#[tarvo(flatten)] f" + n + ": M,"; }) + "}";
    }});
    items.push_back({"remote", [](int count) {
        return "#[tarvo(remote = \"R\")] struct S {" + joined(count, [](auto& n) { return " f" + n + ": u8,"; }) +
               "}";
    }});
    // Packed fields of a remote value are copied out in a block of their own before they are
    // borrowed, so this shape has groups that the plain remote case lacks.
    items.push_back({"remote packed", [](int count) {
        return "#[tarvo(remote = \"R\")] #[repr(packed)] struct P(" + joined(count, [](auto&) { return "u8,"; }) +
               ");";
    }});
    expect_same_nesting_small_and_large(items);
}

TEST(ExpansionDepth, DoesNotGrowWithTheNumberOfVariants) {
    // Every shape of variant in turn, with variant-level functions, a flattened field and an
    // untagged tail among them.
    auto variants = [](const std::string& attrs, bool internally_tagged, bool untagged_tail) {
        // Copies the three settings, because the returned generator outlives this call.
        return [=](int count) {
            std::string text = attrs + " enum E<T> {";
            // Doubled so that the small item already holds every shape: a count of 3 gives six
            // variants, `V0` to `V5`, one for each case of the switch. With three variants the
            // tuple, struct and flattened shapes would not all be there, and the large item could
            // nest deeper just for having new shapes. A count of 100 gives 200 variants.
            for (int i = 0; i < 2 * count; ++i) {
                const std::string name = " V" + std::to_string(i);
                switch (i % 6) {
                    case 0: text += name + ","; break;
                    case 1: text += name + "(T),"; break;
                    // A struct variant stands in for the tuple one under an internal tag, which
                    // does not take tuple variants, so the cycle stays six long.
                    case 2: text += internally_tagged ? name + " { c: u8, d: T }," : name + "(u8, T),"; break;
                    case 3: text += name + " { a: u8, b: T },"; break;
                    case 4:
                        text += " #[tarvo(serialize_with = \"f\", deserialize_with = \"g\")]" + name + " { a: u8 },";
                        break;
                    case 5: text += name + " { #[tarvo(flatten)] m: M },"; break;
                }
            }
            // The tail is two variants at either size and comes after all the tagged ones.
            if (untagged_tail) text += " #[tarvo(untagged)] L0(u8), #[tarvo(untagged)] L1 { a: T },";
            return text + " }";
        };
    };
    std::vector<WideCase> items;
    for (std::string repr : {"", "#[tarvo(tag = \"t\")]", "#[tarvo(tag = \"t\", content = \"c\")]",
                             "#[tarvo(untagged)]"}) {
        for (bool untagged_tail : {false, true}) {
            items.push_back({repr + (untagged_tail ? " with an untagged tail" : ""),
                             variants(repr, repr == "#[tarvo(tag = \"t\")]", untagged_tail)});
        }
    }
    // Each number adds a unit, a tuple and a struct variant, so the sizes compared are 9 and 300
    // variants.
    items.push_back({"remote", [](int count) {
        return "#[tarvo(remote = \"R\")] enum E {" +
               joined(count, [](auto& n) { return "A" + n + ", B" + n + "(u8, u8), C" + n + " { x: u8 },"; }) + "}";
    }});
    // The closing `false` limits this case to Deserialize. `Other` is added once, after the
    // numbered variants.
    items.push_back({"identifiers", [](int count) {
        return "#[tarvo(field_identifier)] enum F {" + joined(count, [](auto& n) { return " A" + n + ","; }) +
               " #[tarvo(other)] Other }";
    }, false});
    expect_same_nesting_small_and_large(items);
}

}  // namespace
