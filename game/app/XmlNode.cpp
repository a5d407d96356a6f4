// The XML node tree, its conversion from and to TinyXML documents, and the
// bounded file loaders and the atomic saver built on them.
#include "game/app/XmlNode.h"

#include <limits>
#include <string_view>

#include <tinyxml.h>

#include "framework/core/Buffer.h"
#include "framework/core/Common.h"
#include "framework/core/PakInterface.h"
#include "platform/os/Files.h"

namespace Vorn
{

void CXmlNode::Clear()
{
    mAttributes.clear();
    mChildren.clear();
    mName.clear();
}

CXmlAttribute* CXmlNode::FindAttribute(const std::string& theName) const
{
    for (const auto& anAttribute : mAttributes)
        if (anAttribute->mName == theName)
            return anAttribute.get();
    return nullptr;
}

CXmlNode* CXmlNode::FindChild(const char* theName) const
{
    if (theName == nullptr)
        return nullptr;
    for (const auto& aChild : mChildren)
        if (aChild->mName == theName)
            return aChild.get();
    return nullptr;
}

std::string CXmlNode::GetValue(const std::string& theName, const std::string& theDefault) const
{
    CXmlAttribute* anAttribute = FindAttribute(theName);
    return anAttribute != nullptr ? anAttribute->mValue : theDefault;
}

CXmlAttribute* CXmlNode::GetAttributeAt(int theIndex) const
{
    if (theIndex < 0 || theIndex >= GetAttributeCount())
        return nullptr;
    return mAttributes[static_cast<size_t>(theIndex)].get();
}

CXmlNode* CXmlNode::GetChildAt(int theIndex) const
{
    if (theIndex < 0 || theIndex >= GetChildCount())
        return nullptr;
    return mChildren[static_cast<size_t>(theIndex)].get();
}

CXmlNode* CXmlNode::AddChild(const std::string& theName)
{
    auto aNode = std::make_unique<CXmlNode>();
    aNode->mName = theName;
    return AddChildNode(std::move(aNode));
}

CXmlNode* CXmlNode::AddChildNode(std::unique_ptr<CXmlNode> theNode)
{
    if (!theNode)
        return nullptr;
    theNode->mParent = this;
    mChildren.push_back(std::move(theNode));
    return mChildren.back().get();
}

CXmlAttribute* CXmlNode::AddAttribute(const std::string& theName, const std::string& theValue)
{
    mAttributes.push_back(std::make_unique<CXmlAttribute>(CXmlAttribute{theName, theValue}));
    return mAttributes.back().get();
}

namespace
{

// Skips from theText[i] (just after the opening) to the end of theClose;
// returns the index after it, or theSize when it never comes.
size_t SkipPast(const char* theText, size_t theSize, size_t i, const char* theClose)
{
    std::string_view aRest(theText + i, theSize - i);
    size_t aPos = aRest.find(theClose);
    return aPos == std::string_view::npos ? theSize : i + aPos + std::char_traits<char>::length(theClose);
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the parser reads "<" + c as the start of an element: a letter, '_'
// or any byte from 127 up (the legacy encoding takes those as letters).
bool StartsElementName(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || u == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Skips a "<?...>" (the declaration or another processing instruction)
// starting at theText[i]. The parser ends it at its first '>', unless a
// declaration value quoted right after '=' runs past that '>'; in that case
// theRefuse is set, as the parser's end cannot be told without parsing.
size_t SkipInstruction(const char* theText, size_t theSize, size_t i, bool& theRefuse)
{
    size_t anEnd = i + 2;
    size_t aLastQuote[2] = {std::string_view::npos, std::string_view::npos};
    for (; anEnd < theSize && theText[anEnd] != '>'; anEnd++)
        if (theText[anEnd] == '"' || theText[anEnd] == '\'')
            aLastQuote[theText[anEnd] == '"' ? 0 : 1] = anEnd;
    // A quote has a partner before the '>' unless it is the last of its kind;
    // only a quote after '=' opens a value.
    for (size_t aQuote : aLastQuote)
    {
        if (aQuote == std::string_view::npos)
            continue;
        size_t j = aQuote;
        while (j > i + 2 && IsXmlSpace(theText[j - 1]))
            j--;
        if (theText[j - 1] == '=')
            theRefuse = true;
    }
    return anEnd < theSize ? anEnd + 1 : theSize;
}

// The deepest element nesting of the text, counted the way the parser walks
// it (comments, CDATA, declarations, other markup and quoted attribute values
// skipped exactly where the parser skips them). It can only err upward, which
// refuses a file rather than overflowing the parser's recursion.
int NestingDepth(const char* theText, size_t theSize)
{
    int aDepth = 0;
    int aMaxDepth = 0;
    size_t i = 0;
    while (i < theSize)
    {
        if (theText[i] != '<')
        {
            i++;
            continue;
        }
        std::string_view aRest(theText + i, theSize - i);
        if (aRest.starts_with("<!--"))
            i = SkipPast(theText, theSize, i + 4, "-->");
        else if (aRest.starts_with("<![CDATA["))
            i = SkipPast(theText, theSize, i + 9, "]]>");
        else if (aRest.starts_with("<?"))
        {
            bool aRefuse = false;
            i = SkipInstruction(theText, theSize, i, aRefuse);
            if (aRefuse)
                return std::numeric_limits<int>::max();
        }
        else if (aRest.starts_with("<!"))
            i = SkipPast(theText, theSize, i + 2, ">");
        else if (aRest.starts_with("</"))
        {
            aDepth = aDepth > 0 ? aDepth - 1 : 0;
            i = SkipPast(theText, theSize, i + 2, ">");
        }
        else if (i + 1 >= theSize || !StartsElementName(theText[i + 1]))
        {
            // Not an element: the parser reads it up to its first '>'.
            i = SkipPast(theText, theSize, i + 1, ">");
        }
        else
        {
            // An opening tag: walk to its '>' outside quotes.
            aMaxDepth = std::max(aMaxDepth, ++aDepth);
            char aQuote = 0;
            size_t j = i + 1;
            for (; j < theSize; j++)
            {
                char c = theText[j];
                if (aQuote != 0)
                    aQuote = c == aQuote ? 0 : aQuote;
                else if (c == '"' || c == '\'')
                    aQuote = c;
                else if (c == '>')
                    break;
            }
            if (j < theSize && j > i + 1 && theText[j - 1] == '/' && aQuote == 0)
                aDepth--;
            i = j + 1;
        }
    }
    return aMaxDepth;
}

std::unique_ptr<CXmlNode> ConvertElement(const TiXmlElement* theElement)
{
    auto aNode = std::make_unique<CXmlNode>();
    aNode->mName = theElement->Value() != nullptr ? theElement->Value() : "";
    for (const TiXmlAttribute* anAttribute = theElement->FirstAttribute(); anAttribute != nullptr;
         anAttribute = anAttribute->Next())
        aNode->AddAttribute(anAttribute->Name() != nullptr ? anAttribute->Name() : "",
                            anAttribute->Value() != nullptr ? anAttribute->Value() : "");
    for (const TiXmlElement* aChild = theElement->FirstChildElement(); aChild != nullptr;
         aChild = aChild->NextSiblingElement())
        aNode->AddChildNode(ConvertElement(aChild));
    return aNode;
}

void CopyToElement(const CXmlNode& theNode, TiXmlNode& theParent)
{
    TiXmlElement anElement(theNode.mName.c_str());
    for (int i = 0; i < theNode.GetAttributeCount(); i++)
    {
        const CXmlAttribute* anAttribute = theNode.GetAttributeAt(i);
        anElement.SetAttribute(anAttribute->mName.c_str(), anAttribute->mValue.c_str());
    }
    TiXmlNode* anInserted = theParent.InsertEndChild(anElement);
    if (anInserted == nullptr)
        return;
    for (int i = 0; i < theNode.GetChildCount(); i++)
        CopyToElement(*theNode.GetChildAt(i), *anInserted);
}

std::unique_ptr<CXmlNode> ParseBytes(const std::vector<uint8_t>& theBytes)
{
    return ParseXmlText(reinterpret_cast<const char*>(theBytes.data()), theBytes.size());
}

} // namespace

std::unique_ptr<CXmlNode> ParseXmlText(const char* theText, size_t theSize)
{
    if (theText == nullptr || theSize == 0 || theSize > kMaxXmlFileBytes)
        return nullptr;
    // The parser reads a terminated string: a NUL inside ends the text.
    std::string aText(theText, theSize);
    if (NestingDepth(aText.c_str(), aText.size()) > kMaxXmlDepth)
        return nullptr;
    TiXmlDocument aDocument;
    aDocument.Parse(aText.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (aDocument.Error())
        return nullptr;
    const TiXmlElement* aFirst = aDocument.FirstChildElement();
    if (aFirst == nullptr)
        return nullptr;
    // The first top-level element is the root; later top-level elements join
    // it as further children.
    std::unique_ptr<CXmlNode> aRoot = ConvertElement(aFirst);
    for (const TiXmlElement* aNext = aFirst->NextSiblingElement(); aNext != nullptr;
         aNext = aNext->NextSiblingElement())
        aRoot->AddChildNode(ConvertElement(aNext));
    return aRoot;
}

std::vector<std::string> GetAttributeValues(const CXmlNode* theNode)
{
    std::vector<std::string> aValues;
    if (theNode != nullptr)
        for (int i = 0; i < theNode->GetAttributeCount(); i++)
            aValues.push_back(theNode->GetAttributeAt(i)->mValue);
    return aValues;
}

std::unique_ptr<CXmlNode> LoadXmlFile(const std::string& thePath)
{
    std::vector<uint8_t> aBytes;
    if (!Platform::ReadWholeFile(thePath, aBytes, kMaxXmlFileBytes))
        return nullptr;
    return ParseBytes(aBytes);
}

std::unique_ptr<CXmlNode> LoadXmlFileW(const std::wstring& thePath)
{
    std::string aPath = WStringToString(thePath);
    if (aPath.empty())
        return nullptr;
    return LoadXmlFile(aPath);
}

std::unique_ptr<CXmlNode> LoadXmlFileFromPak(const std::string& thePath)
{
    PakFileHandle* aFile = PakOpenFile(thePath);
    if (aFile == nullptr)
        return nullptr;
    std::vector<uint8_t> aBytes;
    uint8_t aBlock[16384];
    bool aTooLarge = false;
    for (;;)
    {
        size_t aRead = PakRead(aBlock, 1, sizeof(aBlock), aFile);
        if (aRead == 0)
            break;
        if (aBytes.size() + aRead > kMaxXmlFileBytes)
        {
            aTooLarge = true;
            break;
        }
        aBytes.insert(aBytes.end(), aBlock, aBlock + aRead);
    }
    PakCloseFile(aFile);
    if (aTooLarge)
        return nullptr;
    return ParseBytes(aBytes);
}

std::string PrintXmlTree(const CXmlNode& theRoot)
{
    TiXmlDocument aDocument;
    aDocument.InsertEndChild(TiXmlDeclaration("1.0", "windows-1251", "no"));
    CopyToElement(theRoot, aDocument);
    // TinyXML's own file layout: four spaces a level, CR LF line ends.
    TiXmlPrinter aPrinter;
    aPrinter.SetIndent("    ");
    // A false positive of GCC 12: it takes TinyXML's inlined string assignment for a read of unset bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    aPrinter.SetLineBreak("\r\n");
#pragma GCC diagnostic pop
    aDocument.Accept(&aPrinter);
    return aPrinter.Str();
}

bool SaveXmlFile(const std::wstring& thePath, const CXmlNode& theRoot)
{
    std::string aPath = WStringToString(thePath);
    if (aPath.empty())
        return false;
    std::string aText = PrintXmlTree(theRoot);
    // What is saved must load again: a file past the readers' bound is not
    // written, and the last one that fits stays.
    if (aText.size() > kMaxXmlFileBytes)
    {
        DebugPrint(L"%s would take %zu bytes, more than the %zu a file may hold: the change is not saved\r\n",
                   aPath.c_str(), aText.size(), kMaxXmlFileBytes);
        return false;
    }
    return Platform::WriteFileAtomically(aPath, aText.data(), aText.size());
}

} // namespace Vorn
