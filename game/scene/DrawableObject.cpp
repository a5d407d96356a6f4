// The scene object's plain-picture behaviour (see DrawableObject.h).
#include "game/scene/DrawableObject.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

CDrawableObject::CDrawableObject(const std::string& theImagePath, CBaseBoard* theOwner) : mOwner(theOwner)
{
    if (!theImagePath.empty() && gAppBase != nullptr)
        mImage = gAppBase->GetImage(theImagePath, true);
}

CDrawableObject::~CDrawableObject() = default;

void CDrawableObject::LoadFromXml(CXmlNode* theElement)
{
    if (theElement == nullptr)
        return;
    if (CXmlAttribute* anImage = theElement->FindAttribute("image"))
    {
        if (gAppBase != nullptr)
            mImage = gAppBase->GetImage(anImage->mValue, true);
        mName = GetFileName(StringToLower(anImage->mValue), true);
    }
    if (CXmlAttribute* aName = theElement->FindAttribute("name"))
        mName = aName->mValue;
    if (CXmlAttribute* aPos = theElement->FindAttribute("pos"))
    {
        std::vector<std::string> anItems;
        SplitOnSpaces(aPos->mValue, anItems);
        if (anItems.size() == 2)
        {
            mX = static_cast<float>(std::atof(anItems[0].c_str()));
            mY = static_cast<float>(std::atof(anItems[1].c_str()));
        }
    }
    if (CXmlAttribute* aQueue = theElement->FindAttribute("render_queue"))
        mRenderQueue = std::atoi(aQueue->mValue.c_str());
}

void CDrawableObject::Update(bool) {}

void CDrawableObject::Draw(Graphics* g, int theQueue, float theAlpha)
{
    if (mImage == nullptr || !mEnabled || theQueue != mRenderQueue || theAlpha <= 0)
        return;
    bool wasColorized = g->GetColorizeImages();
    Color anOldColor = g->GetColor();
    if (theAlpha < 1)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(theAlpha * 255)));
    }
    g->DrawImageStretched(mImage, static_cast<int>(mX * gScale), static_cast<int>(mY * gScale),
                          static_cast<int>(mImage->mWidth * gScale), static_cast<int>(mImage->mHeight * gScale));
    g->SetColorizeImages(wasColorized);
    g->SetColor(anOldColor);
}

bool CDrawableObject::HitTestRect(int x, int y)
{
    if (mImage == nullptr || !mEnabled)
        return false;
    return x >= mX && y >= mY && x < mX + mImage->mWidth && y < mY + mImage->mHeight;
}

bool CDrawableObject::HitTestMask(int x, int y)
{
    if (!HitTestRect(x, y))
        return false;
    auto* aPicture = dynamic_cast<MemoryImage*>(mImage);
    if (aPicture == nullptr)
        return true;
    const uint32_t* aBits = aPicture->GetPixels();
    int px = x - static_cast<int>(mX), py = y - static_cast<int>(mY);
    if (aBits == nullptr || px < 0 || py < 0 || px >= aPicture->mWidth || py >= aPicture->mHeight)
        return false;
    return (aBits[py * aPicture->mWidth + px] >> 24) != 0;
}

void CDrawableObject::GetTopLeft(float& x, float& y) const
{
    x = mX;
    y = mY;
}

void CDrawableObject::SetPosition(float x, float y)
{
    mX = x;
    mY = y;
}

} // namespace Vorn
