// The streaming XML reader against TinyXML on the same document: ours walks
// every element with its attributes, TinyXML parses the document into its
// tree and the walk visits every node and attribute.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <string>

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

static void XmlReadOurs(benchmark::State& state)
{
    const std::string aDoc = SampleDocument();
    for (auto _ : state)
    {
        XmlReader aReader;
        aReader.OpenBuffer(aDoc);
        XmlReaderElement anElement;
        size_t aCount = 0;
        while (aReader.ReadElement(anElement))
            aCount += 1 + anElement.mAttributeList.size();
        benchmark::DoNotOptimize(aCount);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(aDoc.size()));
}
BENCHMARK(XmlReadOurs)->Name("xml_read/ours");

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

static void XmlReadPeer(benchmark::State& state)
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
BENCHMARK(XmlReadPeer)->Name("xml_read/peer");

BENCHMARK_MAIN();
