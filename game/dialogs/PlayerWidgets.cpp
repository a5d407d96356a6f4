// The name field's character test and the picture-thumb scrollbar.
#include "game/dialogs/PlayerWidgets.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameGlobals.h"
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

namespace
{

// One set for every name field, built from the texts on first use.
std::wstring& AllowedCharacters()
{
    static std::wstring aSet;
    return aSet;
}

} // namespace

void CEditWidget::ResetAllowedCharacters() { AllowedCharacters().clear(); }

bool CEditWidget::IsWordChar(wchar_t theChar)
{
    std::wstring& aSet = AllowedCharacters();
    if (aSet.empty())
        aSet = DialogText(-2);
    if (!aSet.empty())
        return aSet.find(theChar) != std::wstring::npos;
    return (theChar >= L'A' && theChar <= L'Z') || (theChar >= L'a' && theChar <= L'z') || theChar == L'_';
}

void CScrollbarWidget::Draw(Graphics* g)
{
    if (mThumb == nullptr)
        return;
    g->DrawImageStretched(mThumb, 0, GetThumbPosition(), Scaled(static_cast<float>(mThumb->mWidth)),
                          Scaled(static_cast<float>(mThumb->mHeight)));
}

int CScrollbarWidget::GetThumbSize()
{
    return mThumb != nullptr ? Scaled(static_cast<float>(mThumb->mHeight)) : 0;
}

} // namespace Vorn
