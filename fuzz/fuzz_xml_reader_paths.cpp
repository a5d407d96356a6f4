// Outside XML read twice, with the reader's shortcuts and character by
// character: every element (its maps and lists included), every line number
// and the error at the end must agree. The first byte also picks a caller
// that changes the element between reads, as callers may.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/Common.h"
#include "framework/core/XMLParser.h"

using namespace Vorn;

// Reads theDoc into one string per element, then a final string for the reader's end state. Bit 0
// of theMode turns comments on, and bits 1–2 pick the change made to the element after each read.
// For example, mode 0x05 enables comments and selects case 2, since (5 >> 1) % 4 = 2.
static std::vector<std::string> Trace(const std::string& theDoc, uint8_t theMode)
{
    XmlReader aReader;
    aReader.OpenBuffer(theDoc, "fuzz.xml");
    aReader.AllowComments((theMode & 1) != 0);
    std::vector<std::string> aTrace;
    XmlReaderElement anElement;
    // The same bound as the plain reader fuzz keeps a reader that stops consuming input from
    // looping forever.
    for (size_t i = 0; i <= 2 * theDoc.size() + 2 && aReader.ReadElement(anElement); i++)
    {
        // Type, section, value and instruction go first, each after a '|', so an empty field still
        // holds its place.
        std::string s = std::to_string(anElement.mType);
        for (const std::wstring* aText : {&anElement.mSection, &anElement.mValue, &anElement.mInstruction})
        {
            s += '|';
            s += WStringToString(*aText);
        }
        auto anAdd = [&](const std::wstring& theName, const std::wstring& theValue)
        {
            s += ' ';
            s += WStringToString(theName);
            s += '=';
            s += WStringToString(theValue);
        };
        // The ordered list and the map are both recorded, split by " /", so either path
        // disagreeing on order or contents shows up.
        for (const auto& [aName, aValue] : anElement.mAttributeList)
            anAdd(aName, aValue);
        s += " /";
        for (const auto& [aName, aValue] : anElement.mAttributes)
            anAdd(aName, aValue);
        s += " @";
        // The line number is taken after each element, so both paths must count newlines
        // identically at every step.
        s += std::to_string(aReader.GetLineNumber());
        aTrace.push_back(s);
        // The mutations reach the element the next ReadElement call fills: dropping a map entry,
        // writing x through the map and through AddAttribute, or renaming the first list entry.
        // The reader must reset each of these the same way on both paths.
        switch ((theMode >> 1) % 4)
        {
        case 1:
            if (!anElement.mAttributes.empty())
                anElement.mAttributes.erase(anElement.mAttributes.begin());
            break;
        case 2:
            anElement.mAttributes[L"x"] = L"1";
            anElement.AddAttribute(L"x", L"2");
            break;
        case 3:
            if (!anElement.mAttributeList.empty())
                anElement.mAttributeList.front().first += L"y";
            break;
        default:
            break;
        }
    }
    // The last entry holds the failure flag, the error text and the final line number, so the two
    // paths must stop alike as well.
    aTrace.push_back(std::to_string(aReader.HasFailed()) + " " + WStringToString(aReader.GetErrorText()) + " @" +
                     std::to_string(aReader.GetLineNumber()));
    return aTrace;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string aDoc(reinterpret_cast<const char*>(data), size);
    const uint8_t aMode = size > 0 ? data[0] : 0;
    // The fast-path switch is global, so it is set before each trace and left on afterwards.
    XmlReader::SetFastPaths(false);
    const std::vector<std::string> aSlow = Trace(aDoc, aMode);
    XmlReader::SetFastPaths(true);
    if (Trace(aDoc, aMode) != aSlow)
        abort();
    return 0;
}
