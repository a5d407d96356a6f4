#pragma once
// The game application the fuzz targets of boards and scenes run in: no
// window, a scratch folder of its own for the players' file, and one player.
// The folder is the caller's (a ScratchFolder that outlives the game).
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/UserManager.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

namespace VornFuzz
{

inline std::unique_ptr<Vorn::CGameApp> MakeGame(const std::string& theFolder)
{
    auto anApp = std::make_unique<Vorn::CGameApp>();
    anApp->SetUserManager(std::make_unique<Vorn::CUserManager>(Vorn::Utf8ToUtf16(theFolder) + L"/"));
    anApp->GetUserManager()->CreateProfile(L"Fuzz", false);
    return anApp;
}

} // namespace VornFuzz
