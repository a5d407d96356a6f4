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

// Files larger than this, or nested deeper than kMaxXmlDepth, are refused.
constexpr size_t kMaxXmlFileBytes = 16u * 1024u * 1024u;
constexpr int kMaxXmlDepth = 200;

// Parses a document held in memory (single-byte text, passed through as it
// is); null when it is empty, malformed, too deep or has no root element.
std::unique_ptr<CXmlNode> ParseXmlText(const char* theText, size_t theSize);

// Reads a file from the disk (narrow UTF-8 path, or UTF-16 path).
std::unique_ptr<CXmlNode> LoadXmlFile(const std::string& thePath);
std::unique_ptr<CXmlNode> LoadXmlFileW(const std::wstring& thePath);
// Reads a file through the archive first, then the disk.
std::unique_ptr<CXmlNode> LoadXmlFileFromPak(const std::string& thePath);

// The tree as the profile file stores it: the declaration (version "1.0",
// encoding "windows-1251", standalone "no"), then the elements, CR LF line ends.
std::string PrintXmlTree(const CXmlNode& theRoot);

// Writes the printed tree to a temporary file beside thePath and renames it
// over thePath; true only when the whole file was written and renamed. A
// tree that would print to more than kMaxXmlFileBytes is refused (false,
// with a message), so that every saved file loads again.
bool SaveXmlFile(const std::wstring& thePath, const CXmlNode& theRoot);

} // namespace Vorn
