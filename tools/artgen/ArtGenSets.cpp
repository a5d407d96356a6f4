// The sets of PNG pictures that artgen paints after the game's cursors, one
// line per area of the game; each area's files and painters live in a file of
// their own.
#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

std::vector<ArtSet> PngArtSets()
{
    return {
        {"particles", ParticleTextureFiles, ParticleTexturePainters},
        {"scene", SceneObjectFiles, SceneObjectPainters},
        {"dialogs", DialogsFiles, DialogsPainters},
        {"load_comics", LoadComicsFiles, LoadComicsPainters},
        {"cells", CellFiles, CellPainters},
        {"hidden_object", HiddenObjectFiles, HiddenObjectPainters},
        {"ho_hud", HoHudFiles, HoHudPainters},
        {"store", StoreFiles, StorePainters},
        {"chain", ChainFiles, ChainPainters},
        {"dialogs2", Dialogs2Files, Dialogs2Painters},
        {"swap_board", SwapBoardFiles, SwapBoardPainters},
        {"minigames", MiniGamesFiles, MiniGamesPainters},
        {"main_menu", MainMenuFiles, MainMenuPainters},
    };
}

} // namespace Vorn::ArtGen
