#pragma once
// The game's XML files as a plain tree: element names, attributes in file
// order (duplicates kept) and child elements. TinyXML parses and prints;
// text, comments and declarations are dropped. Every loader bounds the file
// size and the nesting depth, and gives null for anything it cannot read.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Vorn
{

struct CXmlAttribute
{
    std::string mName;
    std::string mValue;
};

class CXmlNode
{
public:
    CXmlNode() = default;
    ~CXmlNode() = default;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    // Deletes every attribute and child and empties the name.
    void Clear();

    // First attribute / child of exactly that name (case matters), or null.
    CXmlAttribute* FindAttribute(const std::string& theName) const;
    CXmlNode* FindChild(const char* theName) const;
    CXmlNode* FindChild(const std::string& theName) const { return FindChild(theName.c_str()); }
    // The attribute's value, or theDefault when there is no such attribute.
    std::string GetValue(const std::string& theName, const std::string& theDefault = "") const;

    int GetAttributeCount() const { return static_cast<int>(mAttributes.size()); }
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    CXmlAttribute* GetAttributeAt(int theIndex) const;
    CXmlNode* GetChildAt(int theIndex) const;

    CXmlNode* AddChild(const std::string& theName);
    // Takes ownership of the node and makes this node its parent.
    CXmlNode* AddChildNode(std::unique_ptr<CXmlNode> theNode);
    CXmlAttribute* AddAttribute(const std::string& theName, const std::string& theValue);

    std::string mName;
    CXmlNode* mParent = nullptr;

private:
    std::vector<std::unique_ptr<CXmlAttribute>> mAttributes;
    std::vector<std::unique_ptr<CXmlNode>> mChildren;
};

// Every attribute value of the node, in file order, whatever the names;
// empty for a null node.
std::vector<std::string> GetAttributeValues(const CXmlNode* theNode);

// The bounds of every document the game reads, and so of every one it
// saves, chosen so that the largest file they admit loads in well under a
// second of processor time and a few tens of MiB. What the parser builds is
// bounded, not only what the game uses: every node it keeps (elements, texts,
// comments, CDATA sections, declarations and markup it does not know, down
// to a bare "<>") counts against one bound, as a file of three-byte nodes
// would otherwise cost a hundred bytes of memory for each byte read. The
// parser looks each new attribute up among the ones its element already has,
// so many attributes cost their count squared: the attributes of one element,
// the attributes of the file and the name comparisons of the whole file are
// bounded too. Measured under a load of about 35 on this machine's 8 cores,
// the parse costs about 0.03 s a MB, 2 us an attribute and 1.5 us a node of
// processor time (7.5 MB of 65,535 elements and 131,072 attributes: 0.58 s,
// 82 MiB), so the largest file below costs about 0.4 s and 41 MiB (3.8 MB,
// 32,600 elements and 65,400 attributes); two elements of 4,096 attributes
// 0.11 s. The largest sample file has 90
// elements, 24 attributes on one element, names of 37 bytes and values of
// 56 bytes.
constexpr size_t kMaxXmlFileBytes = 4u * 1024u * 1024u;
constexpr int kMaxXmlDepth = 200;
constexpr int kMaxXmlNodes = 1 << 15;                     // in one file, of every kind
constexpr long long kMaxXmlFileAttributes = 1 << 16;      // in one file
constexpr int kMaxXmlAttributes = 4096;                   // on one element
constexpr long long kMaxXmlAttributePairs = 1LL << 24;    // n(n-1)/2 summed over the elements
constexpr size_t kMaxXmlNameBytes = 256;                  // an element's or an attribute's name
constexpr size_t kMaxXmlValueBytes = 64u * 1024u;         // one attribute value: every name, path or list read from data

// The bounds of one kind of file that a file of that kind keeps, read and
// saved: the bounds above, which a kind may only tighten, and the elements of
// its root (the later top-level elements, which join the root, count too),
// named mRootWhat in a refusal ("players").
struct CXmlBounds
{
    size_t mFileBytes = kMaxXmlFileBytes;
    int mNodes = kMaxXmlNodes;
    long long mAttributes = kMaxXmlFileAttributes;
    int mRootChildren = kMaxXmlNodes;
    const char* mRootWhat = "elements in the root";
};
inline constexpr CXmlBounds kXmlBounds{};

// Whether the text keeps the bounds above, read the way the parser walks it
// (comments, CDATA and declarations skipped where it skips them); it can only
// err toward refusing. Empty when it does, else what is past its bound.
std::string CheckXmlBounds(const char* theText, size_t theSize, const CXmlBounds& theBounds = kXmlBounds);

// Parses a document held in memory (single-byte text, passed through as it
// is); null when it is empty, past a bound, malformed or has no root
// element, with the reason in theError when one is given.
std::unique_ptr<CXmlNode> ParseXmlText(const char* theText, size_t theSize, std::string* theError = nullptr,
                                       const CXmlBounds& theBounds = kXmlBounds);

// Reads a file from the disk (narrow UTF-8 path, or UTF-16 path). A file that
// exists but is refused is reported to the debug output; theError, when given,
// gets the path and the reason.
std::unique_ptr<CXmlNode> LoadXmlFile(const std::string& thePath, std::string* theError = nullptr,
                                      const CXmlBounds& theBounds = kXmlBounds);
std::unique_ptr<CXmlNode> LoadXmlFileW(const std::wstring& thePath, std::string* theError = nullptr,
                                       const CXmlBounds& theBounds = kXmlBounds);
// Reads a file through the archive first, then the disk.
std::unique_ptr<CXmlNode> LoadXmlFileFromPak(const std::string& thePath);

// Numbers of data, read as atoi and atof read them (C locale), when the game
// can hold them: false (theValue untouched) for a number that is not finite
// or does not fit the type: "nan", "inf" or "1e999" for either, "1e39" for a
// float, "3000000000" for an int. Other text that is no number reads as 0.
bool ParseXmlInt(const std::string& theText, int& theValue);
bool ParseXmlFloat(const std::string& theText, float& theValue);
// An attribute's number; theDefault when the attribute is absent or its
// number fails the above, so such a number counts as absent.
int GetXmlInt(const CXmlNode& theNode, const char* theName, int theDefault);
float GetXmlFloat(const CXmlNode& theNode, const char* theName, float theDefault);

// The tree as the profile file stores it: the declaration (version "1.0",
// encoding "windows-1251", standalone "no"), then the elements, CR LF line ends.
std::string PrintXmlTree(const CXmlNode& theRoot);

// What a node takes in a file PrintXmlTree prints when it stands theDepth
// levels below the root (the root's children are at depth 1): its bytes,
// indentation and line ends included, and its elements and attributes, its
// descendants' too.
struct CXmlSize
{
    long long mBytes = 0;
    long long mNodes = 0;
    long long mAttributes = 0;
};
CXmlSize MeasureXmlNode(const CXmlNode& theNode, int theDepth);

// The printed tree in theText when the file would keep the readers' bounds
// (empty returned); else the bound it would pass, and theText empty. A tree
// far past the counts is refused before it is printed.
std::string PrintXmlTreeInBounds(const CXmlNode& theRoot, std::string& theText,
                                 const CXmlBounds& theBounds = kXmlBounds);

// Writes the printed tree to a temporary file beside thePath and renames it
// over thePath; true only when the whole file was written and renamed. A
// tree that would print past the readers' bounds is refused (false, the
// reason in theError and the debug output), so that every saved file loads
// again and the last one that fitted stays.
bool SaveXmlFile(const std::wstring& thePath, const CXmlNode& theRoot, std::string* theError = nullptr,
                 const CXmlBounds& theBounds = kXmlBounds);
// SaveXmlFile's reason when the tree kept the bounds but the file could not
// be written (no room on the disk, a folder that cannot be written).
inline constexpr char kXmlNotWritten[] = "the file could not be written";

} // namespace Vorn
