// The playback's marker list and jump-to-time dialogs.
#include "framework/app/VornAppBase.h"

namespace Vorn
{

int VornAppBase::ShowMarkerListDialog() { return -1; }
int VornAppBase::ShowJumpToTimeDialog() { return -1; }

} // namespace Vorn
