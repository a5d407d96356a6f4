// An outside HTTP reply through the reply parser, fed from memory in pieces
// whose sizes the input chooses: it ends done or failed within its bounds,
// and the pieces' sizes never change the outcome.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/HTTPTransfer.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t aStep = data[0] % 16 + 1;
    const char* aReply = reinterpret_cast<const char*>(data + 1);
    size_t aSize = size - 1;

    HttpReplyParser::Limits aLimits;
    aLimits.mMaxLine = 256;
    aLimits.mMaxHeaderBytes = 1024;
    aLimits.mMaxBody = 4096;
    HttpReplyParser aWhole(aLimits);
    aWhole.Feed(aReply, aSize);
    aWhole.Finish();
    HttpReplyParser aPieces(aLimits);
    for (size_t i = 0; i < aSize; i += aStep)
        aPieces.Feed(aReply + i, aSize - i < aStep ? aSize - i : aStep);
    aPieces.Finish();

    if (aWhole.GetState() != HttpReplyParser::State::Done && aWhole.GetState() != HttpReplyParser::State::Failed)
        abort();
    if (aWhole.GetContent().size() > aLimits.mMaxBody || aWhole.GetContent().size() > aSize)
        abort();
    if (aWhole.GetState() != aPieces.GetState() || aWhole.GetContent() != aPieces.GetContent() ||
        aWhole.GetStatus() != aPieces.GetStatus())
        abort();
    return 0;
}
