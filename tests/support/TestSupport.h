#pragma once
// Small helpers shared by the test suites.
#include <atomic>
#include <string>

#include <unistd.h>

namespace VornTest
{
// Absolute path of a file under tests/fixtures.
inline std::string Fixture(const std::string& name) { return std::string(VORN_FIXTURES_DIR) + "/" + name; }

// A name no other call in any test process gives (the process id and a
// count): product and registry names that outlive a test in the per-user
// settings must differ when the suite repeats or runs in another order.
inline std::string UniqueRunName(const std::string& thePrefix)
{
    static std::atomic<int> sCount{0};
    return thePrefix + std::to_string(getpid()) + "_" + std::to_string(++sCount);
}
}
