#pragma once
// Small helpers shared by the test suites.
#include <atomic>
#include <cstdlib>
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

// How many seeds a check of played games plays: theDefault, or more when the
// environment variable theVariable asks for them (when measuring).
inline int SeedCount(const char* theVariable, int theDefault)
{
    const char* aValue = std::getenv(theVariable);
    return aValue != nullptr && std::atoi(aValue) > 0 ? std::atoi(aValue) : theDefault;
}
}
