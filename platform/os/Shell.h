#pragma once
// Opening links in the user's browser.
//
// Only http and https links are opened, and only through xdg-open started
// with an argument vector (the link is one argument, never read by a shell).
// A link qualifies when it starts with "http://" or "https://" (letter case
// of the scheme ignored), names a host, is at most 2048 bytes long, and holds
// only visible ASCII characters (no spaces, controls or raw non-ASCII bytes;
// such characters belong percent-encoded in a link).
//
// Headless runs (VORN_HEADLESS set and not "0") start nothing: the link is
// written to stderr as "[open link] <link>" and counts as started. Tests can
// name another program to start instead (SetLinkOpener).
#include <string>

namespace Vorn
{

bool IsOpenableLink(const std::string& theLink);

// Whether this run is headless (VORN_HEADLESS set and not "0"): tests and CI,
// where nothing may open a window of its own or start a browser.
bool IsHeadlessRun();

// Starts the browser for the link; true when the opener was started (whether
// the browser then shows the page is not known here), false for a link that
// does not qualify or an opener that could not be started. Does not wait for
// the opener; its exit is collected in the background.
bool OpenLink(const std::string& theLink);

// The program OpenLink starts, given the link as its only argument: a path,
// or a name looked up in PATH; "" restores xdg-open and the headless rule.
// While one is set, headless runs start it too.
void SetLinkOpener(const std::string& theProgram);

} // namespace Vorn
