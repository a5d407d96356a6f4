#pragma once
// The system font: a TrueType face rendered with FreeType, for the plain
// framework texts that need no bitmap font (controls, dialogs, developer
// overlays). The face names the program uses are mapped to the faces this
// system has (SysFontFacePath). Sizes are points at 96 dots per inch.
//
// Text is rendered as coverage, used as the alpha of the text colour, into a
// picture that is drawn through the Graphics (translation, clip and all), so
// anti-aliased text blends onto any image. Rendered glyphs are cached per
// face and size, and the most recent strings per font as whole pictures,
// since the same texts are drawn every frame.
#include <memory>
#include <string>

#include "framework/graphics/Font.h"

namespace Vorn
{

class VornAppBase;
class SysFontFace;

// Character sets callers pass (the values Windows uses).
enum
{
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1
};

// The font file that stands in for a face name (any letter case); unknown
// faces get the default sans face.
std::string SysFontFacePath(const std::string& theFace, bool bold, bool italic);
// Points to pixels at 96 dots per inch, rounded to the nearest pixel.
int SysFontPointsToPixels(int thePointSize);

class SysFont : public Font
{
public:
    VornAppBase* mApp = nullptr;
    bool mDrawShadow = false;     // black copy one pixel right and down
    bool mSimulateBold = false;   // every pass drawn again one pixel right

    SysFont(VornAppBase* theApp, const std::string& theFace, int thePointSize, int theCharset = ANSI_CHARSET);
    SysFont(const std::string& theFace, int thePointSize, bool bold = false, bool italics = false,
            bool underline = false);
    SysFont(const SysFont& theSysFont);
    ~SysFont() override;

    int GetStringWidth(const std::wstring& theString) override;
    void DrawString(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                    const Rect& theClipRect) override;
    Font* Duplicate() override;

    // False when no face file could be opened (the font then measures and
    // draws nothing).
    bool IsValid() const;
    int GetPixelSize() const { return mPixelSize; }

private:
    void Open(const std::string& theFace, int thePixelSize, bool bold, bool italics);

    std::shared_ptr<SysFontFace> mFace;
    std::string mFaceName;
    int mPixelSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    struct StringCache;
    std::unique_ptr<StringCache> mStringCache;
};

} // namespace Vorn
