// Outside XML through the game's tree loader: whatever the bytes, a document
// past a bound is refused before the parser runs, a loaded tree keeps every
// bound, and every number read from it through the helpers is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/app/XmlNode.h"

using namespace Vorn;

namespace
{

void Check(bool theCondition)
{
    if (!theCondition)
        abort();
}

// Walks the tree; returns its element count.
int Walk(const CXmlNode& theNode, int theDepth)
{
    Check(theDepth <= kMaxXmlDepth);
    Check(theNode.mName.size() <= kMaxXmlNameBytes);
    Check(theNode.GetAttributeCount() <= kMaxXmlAttributes);
    for (int i = 0; i < theNode.GetAttributeCount(); i++)
    {
        const CXmlAttribute* anAttribute = theNode.GetAttributeAt(i);
        Check(anAttribute->mName.size() <= kMaxXmlNameBytes);
        Check(anAttribute->mValue.size() <= kMaxXmlValueBytes);
        Check(std::isfinite(GetXmlFloat(theNode, anAttribute->mName.c_str(), 0.0f)));
        int anInt = 0;
        float aFloat = 0;
        if (ParseXmlFloat(anAttribute->mValue, aFloat))
            Check(std::isfinite(aFloat));
        (void)ParseXmlInt(anAttribute->mValue, anInt);
        (void)GetXmlInt(theNode, anAttribute->mName.c_str(), 0);
    }
    int aCount = 1;
    for (int i = 0; i < theNode.GetChildCount(); i++)
        aCount += Walk(*theNode.GetChildAt(i), theDepth + 1);
    return aCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    const char* aText = reinterpret_cast<const char*>(theData);
    std::string anError;
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(aText, theSize, &anError);
    if (!aRoot)
    {
        Check(!anError.empty());
        return 0;
    }
    Check(anError.empty());
    // What loads passed the scan (the text up to a NUL is what the parser reads).
    std::string aRead(aText, theSize);
    aRead.resize(std::string(aRead.c_str()).size());
    Check(CheckXmlBounds(aRead.data(), aRead.size()).empty());
    Check(Walk(*aRoot, 1) <= kMaxXmlNodes);
    return 0;
}
