// Outside XML through the streaming reader: every input ends in elements or
// an error, within the reader's bounds, and the open tags it reports match.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/XMLParser.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlReader aReader;
    aReader.OpenBuffer(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    aReader.AllowComments(size > 0 && (data[0] & 1) != 0);
    XmlReaderElement anElement;
    int aDepth = 0;
    // Each element consumes at least one input character (a self-closing
    // tag's end comes from the put-back), so this many calls always suffice.
    for (size_t i = 0; i <= 2 * size + 2; i++)
    {
        if (!aReader.ReadElement(anElement))
            return 0;
        if (anElement.mType == XmlReaderElement::TYPE_START)
            aDepth++;
        else if (anElement.mType == XmlReaderElement::TYPE_END)
            aDepth--;
        if (aDepth < 0 || aDepth > XmlReader::kMaxDepth ||
            anElement.mAttributes.size() > XmlReader::kMaxAttributes)
            abort();
    }
    abort(); // the reader never reached the end of its input
}
