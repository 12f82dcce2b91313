// Runs every test on a thread with the stack the bridge gives the core, as deep inputs need.
#include <gtest/gtest.h>

#include "big_stack.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int result = 1;
    tarvo::harness::run_on_stack(tarvo::harness::kStackBytes, [&] { result = RUN_ALL_TESTS(); });
    return result;
}
