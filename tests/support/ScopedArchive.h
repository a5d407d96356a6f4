#pragma once
// An archive added to the process's archive interface for one test and
// removed again at its end, so the files it gives (logos, pictures) are not
// seen by the tests that run after it, in whatever order.
#include <string>

#include "framework/core/PakInterface.h"

namespace VornTest
{

class ScopedArchive
{
public:
    explicit ScopedArchive(const std::string& thePath)
        : mPath(thePath), mAdded(Vorn::gPakInterface->AddArchive(thePath))
    {
    }
    ~ScopedArchive()
    {
        if (mAdded)
            Vorn::gPakInterface->RemoveArchive(mPath);
    }
    ScopedArchive(const ScopedArchive&) = delete;
    ScopedArchive& operator=(const ScopedArchive&) = delete;
    bool IsAdded() const { return mAdded; }

private:
    std::string mPath;
    bool mAdded;
};

} // namespace VornTest
