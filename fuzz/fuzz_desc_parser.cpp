// The descriptor language on arbitrary bytes: file splitting, tokenising,
// defines and every parameter conversion.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/DescParser.h"

namespace
{
class FuzzParser : public Vorn::DescParserW
{
public:
    bool HandleCommand(const Vorn::ListDataElement& theParams) override
    {
        const auto& p = theParams.mElementVector;
        std::wstring aText;
        std::vector<std::wstring> aStrings;
        std::vector<int> anInts;
        std::vector<double> aDoubles;
        for (size_t i = 1; i < p.size(); i++)
        {
            DataToSingleString(p[i], &aText);
            DataToStringVector(p[i], &aStrings);
            DataToIntVector(p[i], &anInts);
            DataToDoubleVector(p[i], &aDoubles);
            Vorn::ListDataElement aList;
            DataToList(p[i], &aList);
            Vorn::ListDataElement aCopy(aList);
            DataToString(&aCopy);
            Unquote(DataToString(p[i]));
        }
        // The first parameter names a define holding the second.
        if (p.size() == 3 && !p[1]->mIsList)
        {
            std::wstring aName = static_cast<Vorn::SingleDataElementW*>(p[1])->mString;
            auto anIt = mDefineMap.find(aName);
            if (anIt != mDefineMap.end())
                delete anIt->second;
            mDefineMap[aName] = p[2]->Duplicate();
        }
        return p.size() != 2; // a one-parameter command ends the load
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzParser aParser;
    aParser.LoadDescriptorBytes(data, size);
    return 0;
}
