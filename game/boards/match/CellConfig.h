#pragma once
// Cell types of the match boards: one XML file per type under "data/cells/"
// (the root element's attributes only), the per-level cache that reads each
// file once and numbers names and paths, and the mirrored picture sheets the
// cells of both boards share.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vorn
{

class CWeightedList;
class CXmlNode;
class Image;

// One cell type. Two cells are of the same kind exactly when their kinds are
// equal; the kind is the cache's id of the type's name, so files that carry
// the same "name" (a plain, a locked and a chained fish) match each other.
struct CCellConfig
{
    std::string file;     // the path the type was asked for by: the cache key
    int fileId = -1;      // the cache's id of file
    std::string name;     // "name": the kind, and the picture "images/cells/" + name
    int kind = -1;        // the cache's id of name
    float oxygen = 0;     // "oxygen"
    bool marked = false;  // never read: the swap board marks cells to remove
    bool canMirrored = false;
    bool locked = false;
    bool onChain = false;
    bool collectPart = false;
    bool electric = false;
};

// The root attributes of a parsed type file; file and ids stay unset.
CCellConfig ReadCellConfig(const CXmlNode& theRoot);
// Reads one type file; a missing or unreadable file gives the defaults.
CCellConfig LoadCellConfig(const std::string& thePath);

// Owned by each cell manager for one level. Names and paths share one
// numbering: the first text ever asked for gets 0, the next new one 1, ...
class CCellConfigCache
{
public:
    // A copy of the type read from thePath (exactly as written: it is both
    // the file to read and the key). The file is read on first use only; its
    // name gets an id before its path does.
    CCellConfig GetCellConfig(const std::string& thePath);
    // The id of a name or a path, given on first use.
    int GetTypeId(const std::string& theText);
    // Every text with its id, in byte order of the texts.
    const std::map<std::string, int>& GetTypeIds() const { return mIds; }
    int GetConfigCount() const { return static_cast<int>(mConfigs.size()); }

private:
    std::map<std::string, CCellConfig> mConfigs;
    std::map<std::string, int> mIds;
};

// The longest type name and type file path read from data. A name is part of
// a picture path, so neither can be longer than the longest path the file
// layer looks up; a longer one names nothing and is read as absent (empty),
// so that no cell carries or looks up megabytes of text.
constexpr size_t kMaxCellTextLength = 4096;
// theText, or an empty text when it is longer than kMaxCellTextLength.
std::string BoundedCellText(const std::string& theText);

// A level's weighted list of cell types ("CellsConfigs"): type path and
// weight, in file order.
using CellTypeWeights = std::vector<std::pair<std::string, float>>;
// The largest weight one type gets: the sum of a list's weights stays finite.
constexpr float kMaxCellWeight = 1e30f;
// A "prob" as the draw uses it: NaN, infinite and negative weights count as
// absent (0); others are held to kMaxCellWeight.
float HoldCellWeight(float theWeight);
// Adds an entry with its held weight and path to theWeights.
void AddCellTypeWeight(CellTypeWeights& theWeights, const std::string& thePath, float theWeight);
// A list with entries but no positive weight would draw its last type for
// every cell: each entry then gets the same weight, 1, so that the board
// still has all its kinds.
void EvenOutZeroWeights(CellTypeWeights& theWeights);

// The type of a new cell, drawn by weight from theList (the same entries as
// theWeights) so that a type at its "MaxEquals" limit (isFull) is not made:
// a type at its limit that is drawn is drawn again, up to theMaxDraws times.
// When no type with a weight is below its limit, the first draw is taken.
// The draws are bounded whatever the weights: when the types at their limits
// hold most of the weight, the draw is made once among the others instead.
std::string DrawCellType(CWeightedList& theList, const CellTypeWeights& theWeights,
                         const std::function<bool(const std::string&)>& isFull, int theMaxDraws);

// Whether a new cell of the type is drawn mirrored: only types that may be,
// and then when a draw of RandomFloat(100) is above 50.
bool DrawCellMirrored(const CCellConfig& theConfig);
// The picture sheet of a cell of that name: "images/cells/" + name (with the
// cache's fallback), or its horizontal mirror, made once per run from the
// plain sheet and kept in the image cache under name + "_mirrored".
Image* GetCellImage(const std::string& theName, bool isMirrored);
Image* GetMirroredCellImage(const std::string& theName);

} // namespace Vorn
