#pragma once
// Small helpers shared by the test suites.
#include <string>

namespace VornTest
{
// Absolute path of a file under tests/fixtures.
inline std::string Fixture(const std::string& name) { return std::string(VORN_FIXTURES_DIR) + "/" + name; }
}
