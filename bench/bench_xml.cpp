// The streaming XML reader against expat, a streaming reader too, on the
// same document: each walks every element with its attributes and text, and
// both walks' counts of elements, attributes and attribute characters must
// agree before timing. TinyXML building its tree is measured beside them,
// without a ratio.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchCheck.h"

#include "framework/core/XMLParser.h"

using namespace Vorn;

static std::string SampleDocument()
{
    std::string aDoc = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n";
    for (int g = 0; g < 20; g++)
    {
        aDoc += "  <Resources id=\"Group" + std::to_string(g) + "\">\n";
        aDoc += "    <SetDefaults path=\"images/group" + std::to_string(g) + "\" idprefix=\"IMAGE_\"/>\n";
        for (int i = 0; i < 50; i++)
        {
            std::string n = std::to_string(i);
            aDoc += "    <Image id=\"FISH_" + n + "\" path=\"fish_" + n +
                    ".png\" alphacolor=\"ff00ff\" rows=\"2\" cols=\"4\" anim=\"loop\" framedelay=\"10\"/>\n";
            aDoc += "    <Sound id=\"SOUND_" + n + "\" path=\"sounds/bubble_" + n + "\" volume=\"0.5\" pan=\"-10\"/>\n";
            aDoc += "    <Note>Bubbles &amp; fish number " + n + " swim   here</Note>\n";
        }
        aDoc += "  </Resources>\n";
    }
    aDoc += "</ResourceManifest>\n";
    return aDoc;
}

// What a walk saw: elements, attributes, and the characters of their
// attribute values.
struct Counts
{
    size_t mElements = 0;
    size_t mAttributes = 0;
    size_t mValueChars = 0;
    bool operator==(const Counts&) const = default;
};

static Counts ReadOurs(const std::string& theDoc)
{
    Counts aCounts;
    XmlReader aReader;
    aReader.OpenBuffer(theDoc);
    XmlReaderElement anElement;
    while (aReader.ReadElement(anElement))
        if (anElement.mType == XmlReaderElement::TYPE_START)
        {
            aCounts.mElements++;
            aCounts.mAttributes += anElement.mAttributeList.size();
            for (const auto& anAttribute : anElement.mAttributeList)
                aCounts.mValueChars += anAttribute.second.size();
        }
    return aCounts;
}

static void XMLCALL ExpatStart(void* theData, const XML_Char*, const XML_Char** theAttributes)
{
    Counts& aCounts = *static_cast<Counts*>(theData);
    aCounts.mElements++;
    for (const XML_Char** a = theAttributes; *a != nullptr; a += 2)
    {
        aCounts.mAttributes++;
        aCounts.mValueChars += std::strlen(a[1]); // the sample's values are ASCII
    }
}

static void XMLCALL ExpatEnd(void*, const XML_Char*) {}

static void XMLCALL ExpatText(void*, const XML_Char*, int) {}

static Counts ReadExpat(const std::string& theDoc)
{
    Counts aCounts;
    XML_Parser aParser = XML_ParserCreate(nullptr);
    XML_SetUserData(aParser, &aCounts);
    XML_SetElementHandler(aParser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(aParser, ExpatText);
    if (XML_Parse(aParser, theDoc.data(), int(theDoc.size()), 1) != XML_STATUS_OK)
        aCounts = Counts{};
    XML_ParserFree(aParser);
    return aCounts;
}

// Before timing: both readers' counts of the same document must be equal.
static bool CheckCounts(benchmark::State& state, const std::string& theDoc)
{
    const Counts a = ReadOurs(theDoc), b = ReadExpat(theDoc);
    char aText[300];
    std::snprintf(aText, sizeof aText,
                  "check xml_read: elements ours %zu expat %zu, attributes ours %zu expat %zu, attribute characters "
                  "ours %zu expat %zu (equal wanted)",
                  a.mElements, b.mElements, a.mAttributes, b.mAttributes, a.mValueChars, b.mValueChars);
    return BenchCheck::Report(state, "xml_read", aText, a == b && a.mElements > 0);
}

// Times one reader's walk of the sample, after the check.
template <Counts (*theRead)(const std::string&)>
static void XmlRead(benchmark::State& state)
{
    const std::string aDoc = SampleDocument();
    if (!CheckCounts(state, aDoc))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(theRead(aDoc));
    state.SetBytesProcessed(state.iterations() * int64_t(aDoc.size()));
}
BENCHMARK(XmlRead<ReadOurs>)->Name("xml_read/ours");
BENCHMARK(XmlRead<ReadExpat>)->Name("xml_read/peer");

// TinyXML, which builds the document's tree, for reference (not a peer: it
// does more work than a streaming reader).
static size_t CountNodes(const TiXmlNode* theNode)
{
    size_t aCount = 1;
    if (const TiXmlElement* anElement = theNode->ToElement())
        for (const TiXmlAttribute* a = anElement->FirstAttribute(); a != nullptr; a = a->Next())
            aCount++;
    for (const TiXmlNode* aChild = theNode->FirstChild(); aChild != nullptr; aChild = aChild->NextSibling())
        aCount += CountNodes(aChild);
    return aCount;
}

static void XmlTreeTinyXml(benchmark::State& state)
{
    const std::string aDoc = SampleDocument();
    for (auto _ : state)
    {
        TiXmlDocument aDocument;
        aDocument.Parse(aDoc.c_str());
        benchmark::DoNotOptimize(CountNodes(&aDocument));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(aDoc.size()));
}
BENCHMARK(XmlTreeTinyXml)->Name("xml_read/tinyxml_tree");

BENCHMARK_MAIN();
