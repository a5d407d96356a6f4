#pragma once
// Attribute reads of the match boards' level files: a missing attribute
// keeps the default, any other value reads as atoi / atof would, and a
// number that is not finite or does not fit counts as missing (GetXmlInt,
// GetXmlFloat).
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

inline int ReadXmlInt(const CXmlNode& theNode, const char* theName, int theDefault)
{
    return GetXmlInt(theNode, theName, theDefault);
}

inline float ReadXmlFloat(const CXmlNode& theNode, const char* theName, float theDefault)
{
    return GetXmlFloat(theNode, theName, theDefault);
}

// A pair of items separated by spaces; false (both left as they are) for
// a missing attribute or any other number of items.
inline bool ReadXmlPair(const CXmlNode& theNode, const char* theName, std::string& theFirst, std::string& theSecond)
{
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    if (anAttribute == nullptr)
        return false;
    std::vector<std::string> anItems;
    SplitOnSpaces(anAttribute->mValue, anItems);
    if (anItems.size() != 2)
        return false;
    theFirst = anItems[0];
    theSecond = anItems[1];
    return true;
}

} // namespace Vorn
