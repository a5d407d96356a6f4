// The XML node tree, its conversion from and to TinyXML documents, and the
// bounded file loaders and the atomic saver built on them.
#include "game/app/XmlNode.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// What one walk over the text found: the first bound it passed, if any.
class CXmlBoundsScan
{
public:
    CXmlBoundsScan(const char* theText, size_t theSize, const CXmlBounds& theBounds)
        : mText(theText), mSize(theSize), mBounds(theBounds)
    {
    }

    // Walks the text the way the parser does (comments, CDATA, declarations,
    // other markup and quoted attribute values skipped exactly where it skips
    // them) and stops at the first bound passed. Its counts can only err
    // upward, which refuses a file rather than letting the parser recurse or
    // compare past its bounds.
    std::string Run();

private:
    bool Refuse(size_t thePos, const std::string& theWhat);
    // One more node of any kind starting at thePos; false past the bound.
    bool CountNode(size_t thePos);
    bool OpeningTag(size_t& i);

    const char* mText;
    size_t mSize;
    const CXmlBounds& mBounds;
    std::string mError;
    int mDepth = 0;
    int mNodes = 0;
    int mTopLevel = 0;
    int mRootChildren = 0;
    long long mAttributes = 0;
    long long mPairs = 0;
};

bool CXmlBoundsScan::Refuse(size_t thePos, const std::string& theWhat)
{
    // The line is counted only for the message.
    long long aLine = 1 + std::count(mText, mText + std::min(thePos, mSize), '\n');
    mError = "line " + std::to_string(aLine) + ": " + theWhat;
    return false;
}

bool CXmlBoundsScan::CountNode(size_t thePos)
{
    if (++mNodes > mBounds.mNodes)
        return Refuse(thePos, "more than " + std::to_string(mBounds.mNodes) +
                                  " nodes in the file (elements, texts, comments, CDATA sections and other markup "
                                  "each count)");
    return true;
}

// An opening tag at mText[i]: counts the element, its attributes and their
// name comparisons, and checks its name, attribute names and values; i ends
// after its '>'. False once a bound is passed.
bool CXmlBoundsScan::OpeningTag(size_t& i)
{
    size_t aStart = i;
    if (++mDepth > kMaxXmlDepth)
        return Refuse(i, "elements nested deeper than " + std::to_string(kMaxXmlDepth));
    if (!CountNode(i))
        return false;
    size_t j = i + 1;
    while (j < mSize && !IsXmlSpace(mText[j]) && mText[j] != '/' && mText[j] != '>')
        j++;
    std::string aName(mText + i + 1, std::min<size_t>(j - i - 1, 40));
    // A child of the root, or a later top-level element, which joins the root.
    bool aRootChild = mDepth == 2 || (mDepth == 1 && ++mTopLevel > 1);
    if (aRootChild && ++mRootChildren > mBounds.mRootChildren)
        return Refuse(i, "more than " + std::to_string(mBounds.mRootChildren) + " " + mBounds.mRootWhat);
    if (j - i - 1 > kMaxXmlNameBytes)
        return Refuse(i, "an element name longer than " + std::to_string(kMaxXmlNameBytes) + " bytes");

    // Outside quotes, a word is a run of bytes up to a space, '=', quote, '/'
    // or '>'; each '=' ends an attribute's name (the word before it) and
    // counts one attribute. The parser takes unquoted values too, so a word
    // is held to the value bound, and a quoted run as well.
    long long anAttributes = 0;
    size_t aWord = 0;
    size_t aLastWord = 0;
    char aQuote = 0;
    size_t aQuoted = 0;
    for (; j < mSize; j++)
    {
        char c = mText[j];
        if (aQuote != 0)
        {
            if (c == aQuote)
                aQuote = 0;
            else if (++aQuoted > kMaxXmlValueBytes)
                return Refuse(j, "an attribute value of <" + aName + "> longer than " +
                                     std::to_string(kMaxXmlValueBytes) + " bytes");
            continue;
        }
        if (c == '>')
            break;
        if (c == '"' || c == '\'')
        {
            aQuote = c;
            aQuoted = 0;
        }
        else if (c == '=')
        {
            if ((aWord > 0 ? aWord : aLastWord) > kMaxXmlNameBytes)
                return Refuse(j, "an attribute name of <" + aName + "> longer than " +
                                     std::to_string(kMaxXmlNameBytes) + " bytes");
            if (++anAttributes > kMaxXmlAttributes)
                return Refuse(aStart, "element <" + aName + "> has more than " + std::to_string(kMaxXmlAttributes) +
                                          " attributes");
            if (++mAttributes > mBounds.mAttributes)
                return Refuse(j, "more than " + std::to_string(mBounds.mAttributes) + " attributes in the file");
        }
        else if (!IsXmlSpace(c) && c != '/')
        {
            if (++aWord > kMaxXmlValueBytes)
                return Refuse(j, "an attribute value of <" + aName + "> longer than " +
                                     std::to_string(kMaxXmlValueBytes) + " bytes");
            continue;
        }
        if (aWord > 0)
            aLastWord = aWord;
        aWord = 0;
    }
    mPairs += anAttributes * (anAttributes - 1) / 2;
    if (mPairs > kMaxXmlAttributePairs)
        return Refuse(aStart, "the elements up to <" + aName + "> hold too many attributes together (more than " +
                                  std::to_string(kMaxXmlAttributePairs) + " name comparisons)");
    if (j < mSize && j > i + 1 && mText[j - 1] == '/' && aQuote == 0)
        mDepth--;
    i = j + 1;
    return true;
}

std::string CXmlBoundsScan::Run()
{
    size_t i = 0;
    while (i < mSize)
    {
        const char* aLess = static_cast<const char*>(std::memchr(mText + i, '<', mSize - i));
        size_t aNext = aLess != nullptr ? static_cast<size_t>(aLess - mText) : mSize;
        // The parser keeps the text before the next markup as a node of its
        // own unless it is only white space.
        if (std::any_of(mText + i, mText + aNext, [](char c) { return !IsXmlSpace(c); }) && !CountNode(i))
            return mError;
        if (aLess == nullptr)
            break;
        i = aNext;
        std::string_view aRest(mText + i, mSize - i);
        if (aRest.starts_with("</"))
        {
            mDepth = mDepth > 0 ? mDepth - 1 : 0;
            i = SkipPast(mText, mSize, i + 2, ">");
            continue;
        }
        // Everything else the parser meets at a '<' becomes a node: the
        // element, or the comment, CDATA section, declaration or unknown
        // markup (even a bare "<>") it keeps in the document.
        if (i + 1 < mSize && StartsElementName(mText[i + 1]))
        {
            if (!OpeningTag(i))
                return mError;
            continue;
        }
        if (!CountNode(i))
            return mError;
        if (aRest.starts_with("<!--"))
            i = SkipPast(mText, mSize, i + 4, "-->");
        else if (aRest.starts_with("<![CDATA["))
            i = SkipPast(mText, mSize, i + 9, "]]>");
        else if (aRest.starts_with("<?"))
        {
            bool aRefuse = false;
            i = SkipInstruction(mText, mSize, i, aRefuse);
            if (aRefuse)
            {
                Refuse(i, "a declaration whose quoted value runs past its end");
                return mError;
            }
        }
        else if (aRest.starts_with("<!"))
            i = SkipPast(mText, mSize, i + 2, ">");
        else
        {
            // Not an element: the parser reads it up to its first '>'.
            i = SkipPast(mText, mSize, i + 1, ">");
        }
    }
    return std::string();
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

std::unique_ptr<CXmlNode> ParseBytes(const std::vector<uint8_t>& theBytes, std::string* theError,
                                     const CXmlBounds& theBounds = kXmlBounds)
{
    return ParseXmlText(reinterpret_cast<const char*>(theBytes.data()), theBytes.size(), theError, theBounds);
}

std::unique_ptr<CXmlNode> Refused(std::string* theError, const std::string& theReason)
{
    if (theError != nullptr)
        *theError = theReason;
    return nullptr;
}

} // namespace

std::string CheckXmlBounds(const char* theText, size_t theSize, const CXmlBounds& theBounds)
{
    if (theSize > theBounds.mFileBytes)
        return "larger than " + std::to_string(theBounds.mFileBytes) + " bytes, the most a file may hold";
    if (theText == nullptr)
        return std::string();
    return CXmlBoundsScan(theText, theSize, theBounds).Run();
}

std::unique_ptr<CXmlNode> ParseXmlText(const char* theText, size_t theSize, std::string* theError,
                                       const CXmlBounds& theBounds)
{
    if (theText == nullptr || theSize == 0)
        return Refused(theError, "empty");
    if (theSize > theBounds.mFileBytes)
        return Refused(theError, CheckXmlBounds(theText, theSize, theBounds));
    // The parser reads a terminated string: a NUL inside ends the text.
    std::string aText(theText, theSize);
    aText.resize(std::strlen(aText.c_str()));
    std::string aBounds = CheckXmlBounds(aText.c_str(), aText.size(), theBounds);
    if (!aBounds.empty())
        return Refused(theError, aBounds);
    TiXmlDocument aDocument;
    aDocument.Parse(aText.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (aDocument.Error())
        return Refused(theError, std::string("not well-formed XML (") +
                                     (aDocument.ErrorDesc() != nullptr ? aDocument.ErrorDesc() : "?") + ")");
    const TiXmlElement* aFirst = aDocument.FirstChildElement();
    if (aFirst == nullptr)
        return Refused(theError, "no root element");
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

std::unique_ptr<CXmlNode> LoadXmlFile(const std::string& thePath, std::string* theError, const CXmlBounds& theBounds)
{
    std::vector<uint8_t> aBytes;
    if (!Platform::ReadWholeFile(thePath, aBytes, theBounds.mFileBytes))
    {
        // Absent files are common (image side files): only a present one is reported.
        if (!Platform::FileExists(thePath))
            return Refused(theError, thePath + ": no such file");
        std::string aReason =
            thePath + ": cannot be read, or larger than " + std::to_string(theBounds.mFileBytes) + " bytes";
        DebugPrint(L"XML refused: %s\r\n", aReason.c_str());
        return Refused(theError, aReason);
    }
    std::string aReason;
    std::unique_ptr<CXmlNode> aRoot = ParseBytes(aBytes, &aReason, theBounds);
    if (!aRoot)
    {
        aReason = thePath + ": " + aReason;
        DebugPrint(L"XML refused: %s\r\n", aReason.c_str());
        return Refused(theError, aReason);
    }
    return aRoot;
}

std::unique_ptr<CXmlNode> LoadXmlFileW(const std::wstring& thePath, std::string* theError,
                                       const CXmlBounds& theBounds)
{
    std::string aPath = WStringToString(thePath);
    if (aPath.empty())
        return Refused(theError, "no file name");
    return LoadXmlFile(aPath, theError, theBounds);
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
    return ParseBytes(aBytes, nullptr);
}

namespace
{

// TinyXML's own file layout: four spaces a level, CR LF line ends.
constexpr char kXmlIndent[] = "    ";
constexpr char kXmlLineBreak[] = "\r\n";

std::string PrintDocument(TiXmlDocument& theDocument)
{
    TiXmlPrinter aPrinter;
    aPrinter.SetIndent(kXmlIndent);
    // A false positive of GCC 12: it takes TinyXML's inlined string assignment for a read of unset bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    aPrinter.SetLineBreak(kXmlLineBreak);
#pragma GCC diagnostic pop
    theDocument.Accept(&aPrinter);
    return aPrinter.Str();
}

} // namespace

std::string PrintXmlTree(const CXmlNode& theRoot)
{
    TiXmlDocument aDocument;
    aDocument.InsertEndChild(TiXmlDeclaration("1.0", "windows-1251", "no"));
    CopyToElement(theRoot, aDocument);
    return PrintDocument(aDocument);
}

namespace
{

void CountTree(const CXmlNode& theNode, int theMaxNodes, long long& theNodes, long long& theAttributes)
{
    theNodes++;
    theAttributes += theNode.GetAttributeCount();
    for (int i = 0; i < theNode.GetChildCount() && theNodes <= theMaxNodes; i++)
        CountTree(*theNode.GetChildAt(i), theMaxNodes, theNodes, theAttributes);
}

} // namespace

CXmlSize MeasureXmlNode(const CXmlNode& theNode, int theDepth)
{
    // Printed on its own, each of its lines lacks theDepth indents.
    TiXmlDocument aDocument;
    CopyToElement(theNode, aDocument);
    const std::string aText = PrintDocument(aDocument);
    long long aLines = 0;
    for (size_t i = aText.find(kXmlLineBreak); i != std::string::npos; i = aText.find(kXmlLineBreak, i + 1))
        aLines++;
    CXmlSize aSize;
    aSize.mBytes = static_cast<long long>(aText.size()) +
                   aLines * theDepth * static_cast<long long>(sizeof(kXmlIndent) - 1);
    CountTree(theNode, std::numeric_limits<int>::max(), aSize.mNodes, aSize.mAttributes);
    return aSize;
}

std::string PrintXmlTreeInBounds(const CXmlNode& theRoot, std::string& theText, const CXmlBounds& theBounds)
{
    theText.clear();
    // A tree far past the counts is not printed at all: printing it would
    // cost what the bounds keep the readers from.
    long long aNodes = 1; // the declaration
    long long anAttributes = 0;
    CountTree(theRoot, theBounds.mNodes, aNodes, anAttributes);
    if (aNodes > theBounds.mNodes)
        return "more than " + std::to_string(theBounds.mNodes) + " nodes in the file";
    if (anAttributes > theBounds.mAttributes)
        return "more than " + std::to_string(theBounds.mAttributes) + " attributes in the file";
    theText = PrintXmlTree(theRoot);
    std::string aBounds = CheckXmlBounds(theText.data(), theText.size(), theBounds);
    if (!aBounds.empty())
        theText.clear();
    return aBounds;
}

bool SaveXmlFile(const std::wstring& thePath, const CXmlNode& theRoot, std::string* theError,
                 const CXmlBounds& theBounds)
{
    std::string aPath = WStringToString(thePath);
    if (aPath.empty())
    {
        if (theError != nullptr)
            *theError = "no file name";
        return false;
    }
    // What is saved must load again: a tree past the readers' bounds is not
    // written, and the last file that fitted stays.
    std::string aText;
    std::string aBounds = PrintXmlTreeInBounds(theRoot, aText, theBounds);
    if (!aBounds.empty())
    {
        DebugPrint(L"%s is not saved: the file would be past the bounds every file keeps (%s)\r\n", aPath.c_str(),
                   aBounds.c_str());
        if (theError != nullptr)
            *theError = aBounds;
        return false;
    }
    if (Platform::WriteFileAtomically(aPath, aText.data(), aText.size()))
        return true;
    if (theError != nullptr)
        *theError = kXmlNotWritten;
    return false;
}

// ---------------------------------------------------------------------------
// Numbers of data

bool ParseXmlInt(const std::string& theText, int& theValue)
{
    // "nan", "inf" or "1e999" is no whole number either, though atoi reads
    // 0 or 1 from them.
    if (!std::isfinite(std::strtod(theText.c_str(), nullptr)))
        return false;
    errno = 0;
    long long aValue = std::strtoll(theText.c_str(), nullptr, 10);
    if (errno == ERANGE || aValue < INT_MIN || aValue > INT_MAX)
        return false;
    theValue = static_cast<int>(aValue);
    return true;
}

bool ParseXmlFloat(const std::string& theText, float& theValue)
{
    double aValue = std::strtod(theText.c_str(), nullptr);
    if (!std::isfinite(aValue) || std::fabs(aValue) > static_cast<double>(FLT_MAX))
        return false;
    theValue = static_cast<float>(aValue);
    return true;
}

namespace
{

// The attribute read by theParse, or theDefault when it is absent or is no
// number the type holds.
template <typename T>
T GetXmlNumber(const CXmlNode& theNode, const char* theName, T theDefault, bool (*theParse)(const std::string&, T&))
{
    const CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    T aValue = theDefault;
    if (anAttribute != nullptr && theParse(anAttribute->mValue, aValue))
        return aValue;
    return theDefault;
}

} // namespace

int GetXmlInt(const CXmlNode& theNode, const char* theName, int theDefault)
{
    return GetXmlNumber(theNode, theName, theDefault, &ParseXmlInt);
}

float GetXmlFloat(const CXmlNode& theNode, const char* theName, float theDefault)
{
    return GetXmlNumber(theNode, theName, theDefault, &ParseXmlFloat);
}

} // namespace Vorn
